// Frames drawn by the real renderer in a real GL context (under Xvfb when there is no display).
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "display.h"
#include "engine/engine.h"
#include "render/frame_renderer.h"
#include "render/gl_window.h"
#include "scenes/scene_kit.h"
#include "services/ad_network_local.h"
#include "session.h"

namespace cs::render {
namespace {

constexpr int kW = 640, kH = 360;

struct Rgb {
    int r, g, b;
};

Rgb at(const Frame& f, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * f.width + x) * 3;
    return {f.rgb[i], f.rgb[i + 1], f.rgb[i + 2]};
}

// Pixels in [x0,x1)x[y0,y1) that differ by more than `tol` in some channel.
int changed(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1, int tol = 24) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const Rgb p = at(a, x, y), q = at(b, x, y);
            if (std::abs(p.r - q.r) > tol || std::abs(p.g - q.g) > tol || std::abs(p.b - q.b) > tol) ++n;
        }
    return n;
}

long brightness(const Frame& f) {
    long sum = 0;
    for (uint8_t v : f.rgb) sum += v;
    return sum;
}

// A kW x kH window without vsync, or a failure that says why.
std::unique_ptr<GlWindow> openWindow() {
    std::string error;
    WindowOptions o;
    o.width = kW;
    o.height = kH;
    o.vsync = false;
    auto window = GlWindow::open(o, error);
    EXPECT_TRUE(window) << error;
    return window;
}

// The frames two renderers draw of the same world, one after the other.
std::pair<Frame, Frame> drawEach(const Engine& e, GlWindow& window, SceneRenderer& first, SceneRenderer& second) {
    first.draw(e, kW, kH);
    Frame a = readFrame(kW, kH);
    window.swap();
    second.draw(e, kW, kH);
    Frame b = readFrame(kW, kH);
    window.swap();
    return {std::move(a), std::move(b)};
}

// A few boxes on the ground, a camera, a sun, a label and a button.
class RenderTest : public ::testing::Test {
protected:
    // Call through ASSERT_NO_FATAL_FAILURE: a window that did not open ends the test there.
    void open() {
        window = openWindow();
        ASSERT_TRUE(window);
        view = std::make_unique<FrameRenderer>();

        Object& sun = kit::group(e, "Sun");
        sun.add<Sun>();
        kit::box(e, "ground", nullptr, {0, -0.05f, 0}, {60, 0.1f, 60}, makeMaterial("ground", Color::rgb(0x8fbf6a)));
        redBox = &kit::box(e, "red", nullptr, {0, 1, 0}, {2, 2, 2}, makeMaterial("red", Color::rgb(0xd03030)));
        kit::box(e, "blue", nullptr, {4, 0.75f, 3}, {1.5f, 1.5f, 1.5f}, makeMaterial("blue", Color::rgb(0x2060d0)));
        kit::mesh(e, "pillar", nullptr, Shape::Cylinder, {-4, 1.5f, 2}, {1, 3, 1},
                   makeMaterial("y", Color::rgb(0xe0c020)));
        Object& cam = kit::group(e, "camera", nullptr, {0, 3, -8});
        cam.setLocalEuler({15, 0, 0});
        cam.add<Camera>();

        Object& canvas = kit::canvas(e, "Canvas");
        label = &kit::label(e, "title", &canvas, {{0.5f, 0}, {400, 80}, {0, 40}, {0.5f, 0}}, "HELLO", 48);
        button = &kit::button(e, "play_btn", &canvas, {{0.5f, 1}, {240, 70}, {0, -40}, {0.5f, 1}}, "Play", nullptr);
    }

    Frame draw() {
        e.frame();
        view->draw(e, kW, kH);
        Frame f = readFrame(kW, kH);
        window->swap();
        return f;
    }

    // The next frame of the kept renderer against one a new renderer draws afresh.
    void expectSameAsFresh(const char* step) {
        const Frame kept = draw();
        FrameRenderer fresh;
        fresh.draw(e, kW, kH);
        const Frame afresh = readFrame(kW, kH);
        window->swap();
        EXPECT_EQ(changed(kept, afresh, 0, 0, kW, kH, 8), 0) << step;
    }

    Engine e;
    std::unique_ptr<GlWindow> window;
    std::unique_ptr<FrameRenderer> view;
    Object* redBox = nullptr;
    Object* label = nullptr;
    Object* button = nullptr;
};

TEST_F(RenderTest, DrawsTheSceneUnderASkyWithTheUiAbove) {
    CS_REQUIRE_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(open());
    const Frame f = draw();
    std::set<int> colours;
    for (std::size_t i = 0; i < f.rgb.size(); i += 3) colours.insert(f.rgb[i] << 16 | f.rgb[i + 1] << 8 | f.rgb[i + 2]);
    EXPECT_GT(colours.size(), 200u);  // lit faces, shadows, fog, sky gradient, text edges

    const Rgb centre = at(f, kW / 2, kH / 2);  // the red box fills the middle of the view
    EXPECT_GT(centre.r, 2 * centre.g);
    EXPECT_GT(centre.r, 2 * centre.b);
    const Rgb sky = at(f, 20, 5);
    EXPECT_GT(sky.b, sky.r);
    const Rgb ground = at(f, 40, kH - 100);
    EXPECT_GT(ground.g, ground.b);
    EXPECT_EQ(view->sceneStats().instances, 4);
    // One per shape and pass (a lit box batch in its two halves), not one per object.
    EXPECT_LE(view->sceneStats().drawCalls, 8);
}

TEST_F(RenderTest, TheLabelAndTheButtonAreDrawnWhereTheirRectsAre) {
    CS_REQUIRE_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(open());
    const Frame with = draw();
    label->setActive(false);
    button->setActive(false);
    const Frame without = draw();
    // Canvas scale 0.5: the label sits at x 220..420, y 20..60; the button at x 260..380, y 305..340.
    EXPECT_GT(changed(with, without, 220, 20, 420, 60), 300);
    EXPECT_GT(changed(with, without, 260, 305, 380, 340), 2000);
    EXPECT_EQ(changed(with, without, 0, 70, kW, 270), 0);  // nothing else moved
}

TEST_F(RenderTest, ButtonsLookDifferentWhenHoveredHeldOrDisabled) {
    CS_REQUIRE_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(open());
    Button* b = button->get<Button>();
    const Frame normal = draw();
    e.frame();
    view->draw(e, kW, kH, glm::vec2(640, 640));  // the pointer over it
    const Frame hovered = readFrame(kW, kH);
    window->swap();
    b->setPressed(true);
    const Frame held = draw();
    b->setPressed(false);
    b->interactable = false;
    const Frame disabled = draw();
    const int x0 = 250, y0 = 300, x1 = 390, y1 = 345;
    EXPECT_GT(changed(normal, hovered, x0, y0, x1, y1, 8), 1000);
    EXPECT_GT(changed(normal, held, x0, y0, x1, y1), 1000);
    EXPECT_GT(changed(normal, disabled, x0, y0, x1, y1), 1000);
    // Disabled is greyed: less difference between its channels than the green button.
    const Rgb n = at(normal, 275, 322), d = at(disabled, 275, 322);
    EXPECT_LT(std::abs(d.g - d.r), std::abs(n.g - n.r));
}

TEST_F(RenderTest, ShadowCastersDarkenTheGround) {
    CS_REQUIRE_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(open());
    const Frame lit = draw();
    redBox->get<MeshRenderer>()->castShadows = false;
    const Frame unshadowed = draw();
    EXPECT_GT(changed(lit, unshadowed, 0, kH / 2, kW, kH, 12), 300);
    EXPECT_LT(brightness(lit), brightness(unshadowed));
}

// The shadow map keeps what stands still and draws only the movers again: after casters move,
// go and come back, and after the view travels far, the frame is the one a renderer drawing
// everything afresh makes.
TEST_F(RenderTest, TheKeptShadowMapMatchesOneDrawnAfresh) {
    CS_REQUIRE_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(open());
    Object& blue = *e.world().find("blue");
    Object& cam = *e.world().find("camera");
    const glm::vec3 camAt = cam.localPosition();
    draw();
    for (int i = 1; i <= 12; ++i) {  // long enough for a mover to count as standing still
        redBox->setLocalPosition({0.25f * i, 1, 0});
        draw();
    }
    expectSameAsFresh("the red box moved");
    for (int i = 0; i < 130; ++i) draw();
    redBox->setLocalPosition({-2, 1, 1});
    expectSameAsFresh("the red box moved again after standing still");
    blue.setActive(false);
    expectSameAsFresh("the blue box went");
    blue.setActive(true);
    expectSameAsFresh("the blue box came back");
    for (float z = 10; z <= 200; z += 10) {  // out of the kept map and back
        cam.setLocalPosition(camAt + glm::vec3(0, 0, z));
        draw();
    }
    cam.setLocalPosition(camAt);
    expectSameAsFresh("the view went far and came back");
    draw();  // nothing moves: nothing is drawn into the map again
    EXPECT_FALSE(view->sceneStats().shadowRedrawn);
}

// The UI is kept from one frame to the next and drawn again only where it changed, apart where
// the changes lie apart: every frame is the one a renderer drawing the UI afresh makes.
TEST_F(RenderTest, TheKeptUiMatchesOneDrawnAfresh) {
    CS_REQUIRE_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(open());
    Label* title = label->get<Label>();
    ASSERT_FALSE(button->children().empty());
    Label* caption = button->children().front()->get<Label>();
    ASSERT_NE(caption, nullptr);
    draw();
    // Texts of as many letters: the same quads, some of them elsewhere in the atlas.
    title->setText("WORLD");
    expectSameAsFresh("the title changed");
    title->setText("HELLO");
    caption->setText("Stop");
    expectSameAsFresh("the title at the top and the button at the bottom changed at once");
    button->get<Button>()->interactable = false;
    expectSameAsFresh("the button was disabled");
    label->setActive(false);
    caption->setText("Play");
    expectSameAsFresh("the title went and the caption changed back");
}

// The sky is left out only of rows where the scene already stands nearer than the far plane at
// every pixel, so it would not have shown there: over the ground's near part, not below its far
// edge; nowhere when the ground is seen from below.
TEST_F(RenderTest, TheSkyIsLeftOutOnlyWhereSomethingCoversEveryPixel) {
    CS_REQUIRE_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(open());
    Object& cam = *e.world().find("camera");
    struct Case {
        const char* view;
        glm::vec3 at, euler;
        int fewest, most;  // rows left out
    };
    for (const Case& c : {Case{"over the ground to its far edge", {0, 3, -8}, {15, 0, 0}, kH / 4, kH - 20},
                          Case{"straight down", {0, 3, 0}, {90, 0, 0}, kH, kH},
                          Case{"turned along the diagonal, rolled", {0, 3, -8}, {10, 45, 20}, 1, kH - 20},
                          Case{"from below the ground", {0, -3, -8}, {-15, 0, 0}, 0, 0}}) {
        cam.setLocalPosition(c.at);
        cam.setLocalEuler(c.euler);
        e.frame();
        SceneRenderer scene;
        scene.draw(e, kW, kH);
        std::vector<float> depth(static_cast<std::size_t>(kW) * kH);
        glReadPixels(0, 0, kW, kH, GL_DEPTH_COMPONENT, GL_FLOAT, depth.data());
        window->swap();
        const int out = scene.stats().skyLeftOut;
        EXPECT_GE(out, c.fewest) << c.view;
        EXPECT_LE(out, c.most) << c.view;
        int far = 0;  // pixels left out that still hold the far plane
        for (int y = 0; y < out; ++y)
            for (int x = 0; x < kW; ++x) far += depth[static_cast<std::size_t>(y) * kW + x] >= 1.f;
        EXPECT_EQ(far, 0) << c.view;
    }
}

// What opaque UI covers is left unshaded in the scene, and the frame is the one drawn with
// everything shaded.
TEST_F(RenderTest, TheSceneUnderOpaqueUiIsNotShadedAndTheFrameIsTheSame) {
    CS_REQUIRE_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(open());
    Object& canvas = *e.world().find("Canvas");
    label->setActive(false);
    button->setActive(false);
    kit::image(e, "solid", &canvas, {{0.5f, 0.5f}, {300, 200}}, Color{0.2f, 0.4f, 0.8f, 1});
    kit::image(e, "glass", &canvas, {{0.2f, 0.5f}, {200, 200}}, Color{0.2f, 0.4f, 0.8f, 0.9f});
    const Frame masked = draw();
    const long hidden = view->sceneStats().hiddenPixels;
    // The solid image is 150x100 window pixels with rounded corners; the see-through one hides nothing.
    EXPECT_GT(hidden, 150 * 100 * 8 / 10);
    EXPECT_LE(hidden, 150 * 100);

    SceneRenderer scene;
    UiRenderer ui;
    scene.draw(e, kW, kH);
    ui.draw(layoutUi(e.world()), {}, kW, kH, std::nullopt, &e.ui(), e.state().problem());
    const Frame shadedAll = readFrame(kW, kH);
    window->swap();
    EXPECT_EQ(scene.stats().hiddenPixels, 0);
    EXPECT_EQ(changed(masked, shadedAll, 0, 0, kW, kH, 2), 0);
}

TEST_F(RenderTest, ImagesFillFromTheLeftBottomOrClockwise) {
    CS_REQUIRE_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(open());
    label->setActive(false);
    Object& bar = kit::image(e, "bar", e.world().find("Canvas"), {{0.5f, 0.5f}, {400, 100}}, Color{1, 0, 1, 1});
    Image* img = bar.get<Image>();
    img->fill = Image::Fill::Horizontal;
    img->fillAmount = 0.5f;
    const Frame f = draw();
    // Canvas 440..840 x 310..410 -> pixels 220..420 x 155..205.
    const Rgb left = at(f, 260, 180), right = at(f, 380, 180);
    EXPECT_TRUE(left.r > 240 && left.g < 20 && left.b > 240);
    EXPECT_FALSE(right.r > 240 && right.g < 20 && right.b > 240);
    img->fill = Image::Fill::Vertical;
    const Frame v = draw();
    EXPECT_FALSE(at(v, 320, 165).g < 20 && at(v, 320, 165).r > 240);
    EXPECT_TRUE(at(v, 320, 195).g < 20 && at(v, 320, 195).r > 240);
}

TEST_F(RenderTest, AdOverlaysCoverTheGameAndStandApartFromIt) {
    CS_REQUIRE_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(open());
    LocalAdNetworkOptions opt;
    opt.loadLatency = 0;
    LocalAdNetwork ads({{"inter", AdFormat::Interstitial}, {"banner", AdFormat::Banner}}, opt);
    e.provide<AdNetwork>(&ads);
    ads.initializeSdk();
    ads.tick(0.1);
    const Frame game = draw();

    ads.createAdView(AdFormat::Banner, "banner", AdViewPosition::TopRight);
    ads.tick(0.1);
    ads.showAdView("banner");
    ads.tick(0.1);
    ASSERT_EQ(ads.overlays().size(), 1u);
    const Frame banner = draw();
    // The banner (320x50 canvas at the top right) is drawn there and nowhere else.
    EXPECT_GT(changed(game, banner, 480, 0, kW, 25), 2500);
    EXPECT_EQ(changed(game, banner, 0, 40, 460, kH), 0);

    ads.loadAd(AdFormat::Interstitial, "inter");
    ads.tick(0.1);
    ads.showAd(AdFormat::Interstitial, "inter");
    ads.tick(0.1);
    const Frame inter = draw();
    EXPECT_GT(changed(game, inter, 0, 0, kW, kH), kW * kH * 9 / 10);
    const Rgb corner = at(inter, 2, kH - 3);
    EXPECT_NEAR(corner.r, 0.08 * 255, 3);  // the ad's own background, over the whole window
    EXPECT_NEAR(corner.b, 0.16 * 255, 3);
    e.provide<AdNetwork>(nullptr);
}

// Locations are kept per program: after a move-assign the program answers for its new shader,
// and a name spelled in another buffer finds the same entry.
TEST(RenderProgram, UniformLocationsAreThoseOfTheProgramHeldNow) {
    CS_REQUIRE_DISPLAY();
    auto window = openWindow();
    ASSERT_TRUE(window);
    auto make = [](const char* decls, const char* use) {
        const std::string vs = std::string("#version 330 core\nlayout(location = 0) in vec2 aPos;\n") + decls +
                               "void main() { gl_Position = vec4(aPos, 0, 1) * " + use + "; }\n";
        return Program(vs.c_str(), "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1); }\n");
    };
    Program p = make("uniform float uA; uniform vec4 uPad; uniform float uB;\n", "(uA + uB + uPad.x)");
    const GLint a = p.uniform("uA"), b = p.uniform("uB");
    EXPECT_EQ(a, glGetUniformLocation(p.id(), "uA"));
    EXPECT_EQ(b, glGetUniformLocation(p.id(), "uB"));
    EXPECT_NE(a, -1);
    EXPECT_EQ(p.uniform(std::string("uB").c_str()), b);
    EXPECT_EQ(p.uniform("uMissing"), -1);

    p = make("uniform vec4 uC; uniform float uB;\n", "(uC.x + uB)");
    struct Case {
        const char* name;
        bool present;
    } cases[] = {{"uA", false}, {"uB", true}, {"uC", true}, {"uMissing", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(p.uniform(c.name), glGetUniformLocation(p.id(), c.name)) << c.name;
        EXPECT_EQ(p.uniform(c.name) != -1, c.present) << c.name;
    }
    Program moved(std::move(p));
    EXPECT_EQ(moved.uniform("uC"), glGetUniformLocation(moved.id(), "uC"));
    EXPECT_EQ(p.id(), 0u);
}

// What stands is drawn nearest first across its batches too: a box of one build of the lit
// shader in front of a wall of another is drawn before the wall, so no pixel of the wall behind
// it passes the depth test (is shaded) at all, whichever build comes first in the batches' order.
TEST(RenderOrder, ANearBoxIsDrawnBeforeTheFarWallOfAnotherBatchBehindIt) {
    CS_REQUIRE_DISPLAY();
    auto window = openWindow();
    ASSERT_TRUE(window);
    auto striped = makeMaterial("striped", Color::rgb(0x2060d0));
    striped->striped = true;
    auto wallColour = makeMaterial("wall", Color::rgb(0xd03030));
    for (const bool nearIsStriped : {true, false}) {
        Engine e;  // no sun: no shadow map, so the count is the view's alone
        Object& cam = kit::group(e, "camera", nullptr, {0, 2, 0});
        cam.add<Camera>();
        kit::box(e, "wall", nullptr, {0, 2, 30}, {40, 20, 1}, nearIsStriped ? wallColour : striped);
        Object& near = kit::box(e, "near", nullptr, {0, 2, 8}, {2, 2, 2}, nearIsStriped ? striped : wallColour);
        auto samplesPassed = [&] {
            e.frame();
            GLuint query = 0;
            glGenQueries(1, &query);
            SceneRenderer scene;
            glBeginQuery(GL_SAMPLES_PASSED, query);
            scene.draw(e, kW, kH);
            glEndQuery(GL_SAMPLES_PASSED);
            GLuint passed = 0;
            glGetQueryObjectuiv(query, GL_QUERY_RESULT, &passed);
            glDeleteQueries(1, &query);
            window->swap();
            return static_cast<long>(passed);
        };
        const long withBox = samplesPassed();
        near.setActive(false);
        const long wallAlone = samplesPassed();
        // Every pixel is drawn once (the wall, the box, the sky round the wall) either way.
        EXPECT_EQ(withBox, wallAlone) << (nearIsStriped ? "striped box, plain wall" : "plain box, striped wall");
        EXPECT_EQ(withBox, static_cast<long>(kW) * kH);
    }
}

TEST(RenderGamePlay, TheTruckTheCityAndTheHudAreDrawnAtTheStartOfACareerLevel) {
    CS_REQUIRE_DISPLAY();
    auto window = openWindow();
    ASSERT_TRUE(window);
    FrameRenderer view;
    app::RunOptions opts;
    opts.scene = "Game_Play";
    opts.sets = {{"SelectMode", int32_t{2}}, {"SelectLevel", int32_t{2}}};
    app::Session session(opts);
    session.begin();
    for (int i = 0; i < 180; ++i) session.step();
    Engine& e = session.engine();
    auto frame = [&] {
        view.draw(e, kW, kH);
        Frame f = readFrame(kW, kH);
        window->swap();
        return f;
    };
    const Frame all = frame();
    EXPECT_GT(view.sceneStats().instances, 50);

    Object* canvas = e.world().find("Canvas");
    ASSERT_NE(canvas, nullptr);
    canvas->setActive(false);
    const Frame noHud = frame();
    // The coin, level and weight panels down the left, the instruction panel in the middle.
    EXPECT_GT(changed(all, noHud, 8, 8, 118, 96), 110 * 88 / 2);
    EXPECT_GT(changed(all, noHud, 130, 100, 510, 260), 380 * 160 / 2);

    // The truck stands behind the instruction panel; without the UI it is in plain view.
    Object* truck = e.world().find("vehicle[0]");
    ASSERT_NE(truck, nullptr);
    truck->setActive(false);
    const Frame noTruck = frame();
    EXPECT_GT(changed(noHud, noTruck, 0, 0, kW, kH), kW * kH / 50);
}

// The slabs on the ground (the ground, the pavements under the roads, the yard's floor) are
// left out of the window cells that the boxes standing on them cover at every pixel. From any
// view the frame is the one drawn with them whole; down a street most of them is left out.
TEST(RenderGamePlay, SlabsLeftOutUnderTheBoxesOnThemChangeNoPixel) {
    CS_REQUIRE_DISPLAY();
    auto window = openWindow();
    ASSERT_TRUE(window);
    app::RunOptions opts;
    opts.scene = "Game_Play";
    opts.sets = {{"SelectMode", int32_t{2}}, {"SelectLevel", int32_t{5}}};
    app::Session session(opts);
    session.begin();
    for (int i = 0; i < 60; ++i) session.step();
    Engine& e = session.engine();
    Object& eye = kit::group(e, "test_eye");
    eye.add<Camera>().depth = 1000;
    struct Case {
        const char* view;
        glm::vec3 at, euler;  // euler: pitch down, yaw, roll (degrees)
        long fewest;          // window pixels left out, summed over the slabs
    };
    for (const Case& c : {Case{"behind a truck down the street", {0, 4, -60}, {12, 0, 0}, kW * kH / 2},
                          Case{"on foot at a corner, along the diagonal", {-8, 1.7f, -8}, {3, 45, 0}, kW * kH / 8},
                          Case{"over the blocks", {-130, 25, -130}, {25, 45, 0}, kW * kH / 32},
                          // The pavements' few centimetres are too few depth steps from there.
                          Case{"high over the city", {-130, 80, -130}, {35, 45, 0}, 0},
                          Case{"straight down on a crossing", {0, 40, 0}, {89, 0, 0}, kW * kH},
                          Case{"rolled, across the blocks", {10, 3, -30}, {8, 30, 25}, kW * kH / 8},
                          Case{"the yard from its west gate", {150, 3, 0}, {10, 90, 0}, kW * kH / 8},
                          Case{"from under the ground", {0, -3, -40}, {-10, 0, 0}, 0}}) {
        eye.setLocalPosition(c.at);
        eye.setLocalEuler(c.euler);
        SceneRenderer leaving, whole;
        whole.setLeaveOutCovered(false);
        const auto [left, all] = drawEach(e, *window, leaving, whole);
        EXPECT_EQ(changed(left, all, 0, 0, kW, kH, 0), 0) << c.view;
        EXPECT_GE(leaving.stats().coveredLeftOut, c.fewest) << c.view;
        EXPECT_EQ(whole.stats().coveredLeftOut, 0) << c.view;
    }
}

// The slabs on the ground skip the shadow lookup in a rectangle no caster's shadow can reach,
// whether the caster is in view or behind the eye: the frame is the one drawn with the lookup
// wherever the slabs lie in the shadow's window, within rounding.
TEST(RenderSlabs, ShadowsStayWhereTheLookupIsLeftOut) {
    CS_REQUIRE_DISPLAY();
    auto window = openWindow();
    ASSERT_TRUE(window);
    Engine e;
    kit::group(e, "Sun").add<Sun>();
    MaterialPtr banded = makeMaterial("road", Color::rgb(0x454a52));
    banded->striped = true;
    kit::box(e, "ground", nullptr, {0, -0.5f, 0}, {300, 1, 300}, makeMaterial("grass", Color::rgb(0x6fa85a)));
    kit::box(e, "road", nullptr, {0, 0.01f, 30}, {10, 0.02f, 120}, banded);
    kit::mesh(e, "mat", nullptr, Shape::Plane, {-20, 0.05f, 18}, {16, 1, 20}, makeMaterial("mat", Color::rgb(0xb0b4b8)));
    for (const glm::vec3 at : {glm::vec3(6, 5, 20), glm::vec3(-14, 5, 40), glm::vec3(0, 8, -20), glm::vec3(20, 4, -6)})
        kit::box(e, "block", nullptr, at, {4, 2 * at.y, 4}, makeMaterial("block", Color::rgb(0xc07050)));
    kit::mesh(e, "pillar", nullptr, Shape::Cylinder, {-18, 3, 12}, {0.4f, 6, 0.4f}, makeMaterial("y", Color::rgb(0xe0c020)));
    Object& cam = kit::group(e, "camera", nullptr, {0, 4, -8});
    cam.add<Camera>();
    for (const glm::vec3 euler : {glm::vec3(10, 0, 0), glm::vec3(25, 40, 0), glm::vec3(35, -60, 0), glm::vec3(20, 180, 0)}) {
        cam.setLocalEuler(euler);
        e.frame();
        SceneRenderer skipping, looking;
        looking.setSkipUnshadowed(false);
        const auto [skipped, all] = drawEach(e, *window, skipping, looking);
        EXPECT_EQ(changed(skipped, all, 0, 0, kW, kH, 1), 0) << euler.y;
        EXPECT_GT(skipping.stats().unshadowedSlabPixels, kW * kH / 16) << euler.y;
        EXPECT_EQ(looking.stats().unshadowedSlabPixels, 0) << euler.y;
    }
}

}  // namespace
}  // namespace cs::render
