/*
 * Checks the parts that put 2D content on screen and read the player's input, without opening a
 * window: map lines cut to a unit square, text wrapped and measured against a baked font atlas,
 * widget layout, and SDL events turned into presses, axes and focus moves. The text tests bake
 * faces from the default font and compare measurements; some also build real scenes through a
 * session and read their labels. The input tests share a fixture that feeds hand-made events to
 * DesktopInput, which writes to the engine that the assertions then read. Order matters there: an
 * event goes in first, then input.update() brings axes, keys and pad state up to date, then a
 * frame lets the widgets react.
 */
#include <algorithm>
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/touch_controls.h"
#include "game/career/play_ui.h"
#include "render/desktop_input.h"
#include "render/font.h"
#include "render/map_drawer.h"
#include "render/ui_layout.h"
#include "scenes/build_list.h"
#include "scenes/scene_kit.h"
#include "services/ad_network_local.h"
#include "session.h"

namespace cs::render {
namespace {

using kit::Place;

// ---- map lines ----

TEST(MapDrawing, LinesAreClippedToTheMapsRect) {
    // The segment a-b goes in; ca and cb are the ends expected after clipping and are compared
    // only when visible is true.
    struct Case {
        glm::vec2 a, b;
        bool visible;
        glm::vec2 ca, cb;
    };
    const Case cases[] = {
        {{0.2f, 0.2f}, {0.8f, 0.8f}, true, {0.2f, 0.2f}, {0.8f, 0.8f}},  // inside: unchanged
        {{-1, 0.5f}, {2, 0.5f}, true, {0, 0.5f}, {1, 0.5f}},            // across: cut at both edges
        {{0.5f, 0.5f}, {0.5f, 3}, true, {0.5f, 0.5f}, {0.5f, 1}},       // out through the bottom
        {{1.2f, -1}, {1.2f, 2}, false, {}, {}},                         // beside the map
        {{-1, 1.5f}, {1.5f, 4}, false, {}, {}},                         // past a corner
    };
    for (const Case& c : cases) {
        // clipToUnit moves the ends in place, so it gets copies and the table stays const. The
        // second case starts as (-1, 0.5) to (2, 0.5) and comes back as (0, 0.5) to (1, 0.5).
        glm::vec2 a = c.a, b = c.b;
        ASSERT_EQ(clipToUnit(a, b), c.visible) << c.a.x << "," << c.a.y;
        // For a hidden line only the return value is checked; what is left in a and b is not part
        // of the contract tested here.
        if (!c.visible) continue;
        EXPECT_NEAR(glm::distance(a, c.ca), 0, 1e-5f);
        EXPECT_NEAR(glm::distance(b, c.cb), 0, 1e-5f);
    }
}

// ---- text ----

class TextTest : public ::testing::Test {
protected:
    // Built on first use and then shared by the fixture's tests, so the font is loaded once. The
    // tests that fill an atlas until it restarts make their own, which keeps that from disturbing
    // the faces baked here.
    static FontAtlas& atlas() {
        static FontAtlas a(defaultFontPath());
        return a;
    }
    // Wraps the text and turns each line's half-open range of code points back into a string, so a
    // case can be written as plain strings. It also checks each line against the width, with half
    // a pixel of slack.
    std::vector<std::string> lines(const std::string& text, int px, float width) {
        const FontFace& f = atlas().face(px);
        const auto cps = decodeUtf8(text);
        std::vector<std::string> out;
        for (const TextLine& l : wrapText(atlas(), f, cps, width)) {
            EXPECT_LE(l.width, width + 0.5f) << text;
            std::string s;
            // Narrowing a code point to one char is right only for ASCII, so texts given to
            // lines() must be ASCII.
            for (std::size_t i = l.begin; i < l.end; ++i) s += static_cast<char>(cps[i]);
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(TextTest, WrapsAtSpacesHardBreaksAndInsideTooLongWords) {
    const FontFace& f = atlas().face(20);
    // The width of the first ten characters of "Collect 1000 kg". A line of w10 + 1 has room for
    // "Collect 10" but not for "Collect 1000", so a correct wrap goes back to the space and gives
    // "Collect" and "1000 kg" instead of cutting the number.
    const float w10 = measure(atlas(), f, decodeUtf8("Collect 10"), 0, 10);
    struct Case {
        std::string text;
        float width;
        std::vector<std::string> expected;
    };
    // The last two cases fix what empty input does: two breaks in a row leave an empty line
    // between them, and an empty text is one empty line, not none.
    const Case cases[] = {
        {"Collect 1000 kg", 1000, {"Collect 1000 kg"}},
        {"Collect 1000 kg", w10 + 1, {"Collect", "1000 kg"}},
        {"Mission\nDrive to the yard", 1000, {"Mission", "Drive to the yard"}},
        {"a\n\nb", 1000, {"a", "", "b"}},
        {"", 100, {""}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines(c.text, 20, c.width), c.expected) << c.text;

    // There is no space to break at and the width is about five characters, so the word itself
    // must be cut. Joining the pieces shows that no character is lost or doubled at a cut.
    const auto cut = lines("Garbagetruckdriver", 20, w10 * 0.5f);
    ASSERT_GT(cut.size(), 1u);
    std::string joined;
    for (const auto& l : cut) joined += l;
    EXPECT_EQ(joined, "Garbagetruckdriver");
}

TEST_F(TextTest, ControlCharactersTakeNoRoom) {
    const FontFace& f = atlas().face(24);
    // The zeros are appended as a counted string because a literal would end at the first one.
    // That makes nine code points, which must measure the same as the four of "Walk".
    const auto typed = decodeUtf8(std::string("Walk") + std::string(5, '\0'));
    EXPECT_FLOAT_EQ(measure(atlas(), f, typed, 0, typed.size()), measure(atlas(), f, decodeUtf8("Walk"), 0, 4));
    EXPECT_GT(f.glyph(0x4E2D).advance, 0);  // a character the font lacks still shows, as '?'
}

TEST_F(TextTest, FacesAreBakedAtTheirPixelSize) {
    const FontFace& small = atlas().face(16);
    // Copied out before the larger face is asked for, so the comparison does not depend on what
    // that second bake does to the atlas. The sizes are 48 and 16, hence the expected ratio of 3.
    const float smallAscent = small.ascent;
    const float smallAdvance = small.glyph('M').advance;
    const FontFace& big = atlas().face(48);
    EXPECT_NEAR(big.ascent / smallAscent, 3.f, 0.1f);
    EXPECT_NEAR(big.glyph('M').advance / smallAdvance, 3.f, 0.15f);
    const Glyph& g = big.glyph('M');
    // One atlas texel per screen pixel: the quad is as large in pixels as its patch of atlas.
    EXPECT_NEAR((g.x1 - g.x0), (g.u1 - g.u0) * FontAtlas::kSize, 0.01f);
}

TEST_F(TextTest, AFullAtlasStartsAgainInsteadOfFailing) {
    FontAtlas a(defaultFontPath());
    // Read before the first face is baked. The loop then asks for 46 sizes, 20 to 200 in steps of
    // 4, and each face is used right after it is returned, before the next request can start the
    // atlas again.
    const uint64_t start = a.version();
    for (int px = 20; px <= 200; px += 4) {
        const FontFace& f = a.face(px);
        EXPECT_EQ(f.pixelSize, px);
        EXPECT_GT(f.glyph('W').advance, 0);
    }
    EXPECT_GT(a.version(), start);
}

// The window uploads only the atlas rows above rowsUsed(): every glyph, and every pixel a glyph
// set, lies above them, also after a full atlas starts again.
TEST_F(TextTest, GlyphsLieWithinTheRowsUsed) {
    FontAtlas a(defaultFontPath());
    // Run on a face just baked. An ASSERT in here leaves only the lambda, so the test goes on with
    // the next face.
    auto check = [&a](const FontFace& f) {
        const int rows = a.rowsUsed();
        ASSERT_GT(rows, 0);
        ASSERT_LE(rows, FontAtlas::kSize);
        for (const auto& [cp, g] : f.glyphs) EXPECT_LE(g.v1 * FontAtlas::kSize, static_cast<float>(rows)) << cp;
        const uint8_t* p = a.pixels();
        // The index of the first pixel under the used rows; the atlas holds one byte per pixel,
        // kSize to a row.
        const std::size_t from = static_cast<std::size_t>(rows) * FontAtlas::kSize;
        const std::size_t all = static_cast<std::size_t>(FontAtlas::kSize) * FontAtlas::kSize;
        // Getting the end pointer back means that no set pixel was found below the used rows. The
        // next check is the opposite one, for the part above: without it a blank atlas would pass.
        EXPECT_EQ(std::find_if(p + from, p + all, [](uint8_t v) { return v != 0; }), p + all);
        EXPECT_NE(std::find_if(p, p + from, [](uint8_t v) { return v != 0; }), p + from);
    };
    check(a.face(24));
    const int afterOne = a.rowsUsed();
    check(a.face(90));
    EXPECT_GT(a.rowsUsed(), afterOne);
    // Fill it until it starts again: the rows count from the top anew.
    int grown = a.rowsUsed();
    // A restart is seen as rowsUsed() falling from one face to the next. The loop ends at the
    // first one, but only after the face that caused it has been checked as well.
    bool restarted = false;
    for (int px = 100; px <= 256 && !restarted; px += 4) {
        const FontFace& f = a.face(px);
        restarted = a.rowsUsed() < grown;
        grown = a.rowsUsed();
        check(f);
    }
    EXPECT_TRUE(restarted);
}

// A character the atlas does not bake draws as '?': every text a scene is built with is in it.
TEST_F(TextTest, EveryTextTheScenesAreBuiltWithIsInTheFont) {
    const FontFace& f = atlas().face(24);
    // This engine only supplies the list of scenes; each scene is then built in a session of its
    // own, so nothing carries over from one to the next.
    Engine list;
    scenes::registerScenes(list);
    for (const SceneDef& def : list.buildList()) {
        app::RunOptions o;
        o.seed = 1;
        o.scene = def.name;
        app::Session s(o);
        s.begin();
        s.engine().world().forEachObject([&](Object& obj) {
            const Label* l = obj.get<Label>();
            // Leaves the lambda for this object only; the walk goes on with the others.
            if (!l) return;
            // The glyph table is searched directly because glyph() falls back to '?' and would
            // hide a missing character. Code points below 0x20, such as a line break, draw nothing
            // and are let through.
            for (uint32_t cp : decodeUtf8(l->text()))
                EXPECT_TRUE(cp < 0x20 || f.glyphs.count(cp))
                    << def.name << ": " << obj.name() << " \"" << l->text() << "\" has U+" << std::hex << cp;
        });
    }
}

// The line typed under the mission fits its label on one line in every mode at its own size, so
// it is not drawn smaller and smaller as it types.
TEST_F(TextTest, TheMissionsTypedLineFitsItsLabel) {
    for (const auto& [mode, level] : {std::pair{2, 1}, std::pair{2, 2}, std::pair{1, 1}}) {
        app::RunOptions o;
        o.seed = 1;
        o.scene = "Game_Play";
        o.sets = {{"SelectMode", int32_t{mode}}, {"SelectLevel", int32_t{level}}};
        app::Session s(o);
        s.begin();
        const Object* typed = s.engine().world().findAny("Instruction");
        ASSERT_NE(typed, nullptr);
        // The complete line comes from the component that types it, since the label need not hold
        // it yet: no step has been run.
        const std::string text = typed->get<Instruction>()->textEntered;
        const Label& l = *typed->get<Label>();
        const FontFace& f = atlas().face(static_cast<int>(l.fontSize));
        // Font size and box are used unscaled here, one canvas unit to a pixel, as in a 1280x720
        // window.
        const auto lines = wrapText(atlas(), f, decodeUtf8(text), typed->get<UiRect>()->size.x);
        EXPECT_EQ(lines.size(), 1u) << "mode " << mode << ", level " << level << ": " << text;
        EXPECT_LE(f.lineHeight * static_cast<float>(lines.size()), typed->get<UiRect>()->size.y + 1) << text;
    }
}

// The zigzag's how-to-play prompt and hint are read at a glance while the van already runs: each
// stays on its one line, at its own size, in every window shape (the canvas' scale there), so no
// line wraps down onto the one under it.
TEST_F(TextTest, TheZigzagPromptAndHintKeepToOneLineAtEveryWindowShape) {
    constexpr std::pair<int, int> kShapes[] = {{1280, 720}, {1024, 768}, {2560, 1080}, {800, 1000}};
    for (const char* scene : {"CS_Game", "CS_Game2"}) {
        app::RunOptions o;
        o.seed = 1;
        o.scene = scene;
        app::Session s(o);
        s.begin();
        // One step after begin(), so the labels are read as they stand once the scene is running.
        s.step();
        for (const char* name : {"startPrompt_title", "startPrompt_text", "hintText"}) {
            const Object* obj = s.engine().world().findAny(name);
            ASSERT_NE(obj, nullptr) << scene << ": " << name;
            const Label& l = *obj->get<Label>();
            // An empty text also wraps to exactly one line, so without this check a label that was
            // never filled would pass.
            ASSERT_FALSE(l.text().empty()) << scene << ": " << name;
            const glm::vec2 box = obj->get<UiRect>()->size;
            for (const auto& [w, h] : kShapes) {
                // The tighter axis decides. 1024x768 gives min(0.8, 1.07) = 0.8, 2560x1080 gives
                // min(2, 1.5) = 1.5 and 800x1000 gives min(0.625, 1.39) = 0.625.
                const float scale = std::min(w / kCanvasWidth, h / kCanvasHeight);
                // Faces are baked at whole pixel sizes, so the scaled size is rounded while the
                // box keeps its exact scaled width. Rounding up can make a line slightly wider
                // than its box would suggest, which is why each shape is tried.
                const FontFace& f = atlas().face(static_cast<int>(std::lround(l.fontSize * scale)));
                const auto lines = wrapText(atlas(), f, decodeUtf8(l.text()), box.x * scale);
                EXPECT_EQ(lines.size(), 1u) << scene << " at " << w << "x" << h << ": " << name << " \"" << l.text() << "\"";
                EXPECT_LE(f.lineHeight, box.y * scale + 1) << scene << " at " << w << "x" << h << ": " << name;
            }
        }
    }
}

// Sequences of two and three bytes decode to one code point each: C3 A9 to U+00E9 and E2 82 AC to
// U+20AC. A byte that cannot start a sequence becomes U+FFFD and decoding resumes at the next one.
TEST(Utf8, DecodesGameTextsAndReplacesBrokenBytes) {
    EXPECT_EQ(decodeUtf8("Caf\xC3\xA9 \xE2\x82\xAC"), (std::vector<uint32_t>{'C', 'a', 'f', 0xE9, ' ', 0x20AC}));
    // The literal is in two parts because a hex escape takes every hex digit after it, and 'b' is
    // one.
    EXPECT_EQ(decodeUtf8("a\xFF"
                         "b"),
              (std::vector<uint32_t>{'a', 0xFFFD, 'b'}));
    // A sequence cut off by the end of the text gives one replacement for each byte, not one for
    // the whole.
    EXPECT_EQ(decodeUtf8("\xE2\x82"), (std::vector<uint32_t>{0xFFFD, 0xFFFD}));
}

// ---- layout and pointer input ----

class UiTest : public ::testing::Test {
protected:
    // Sets up a 1280x720 view at scale 1, so event positions in the tests are canvas units as
    // well. The button is centred on (640, 360), and the slider runs from 0 to 10 near the top
    // left corner.
    UiTest() {
        canvas = &kit::canvas(e, "Canvas");
        play = &kit::button(e, "play_btn", canvas, {{0.5f, 0.5f}, {200, 60}}, "Play", [this] { ++clicks; });
        volume = &kit::slider(e, "volume", canvas, {{0, 0}, {40, 300}, {20, 20}, {0, 0}}, 0, 10, nullptr);
        input.setView(CanvasTransform::fit(1280, 720), 1, {1280, 720});
    }

    // SDL_Event is a union, so the position has to go into the member that belongs to the type.
    // The casts drop fractions: y = 301.6 arrives as 301.
    static SDL_Event mouse(Uint32 type, float x, float y) {
        SDL_Event ev{};
        ev.type = type;
        if (type == SDL_MOUSEMOTION) {
            ev.motion.x = static_cast<Sint32>(x);
            ev.motion.y = static_cast<Sint32>(y);
        } else {
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.x = static_cast<Sint32>(x);
            ev.button.y = static_cast<Sint32>(y);
        }
        return ev;
    }
    // These only hand the event over. Presses on widgets and Fire1 can be read straight away,
    // while the tests call input.update() before they read axes or keys.
    void down(float x, float y) { input.handle(mouse(SDL_MOUSEBUTTONDOWN, x, y)); }
    void drag(float x, float y) { input.handle(mouse(SDL_MOUSEMOTION, x, y)); }
    void up(float x, float y) { input.handle(mouse(SDL_MOUSEBUTTONUP, x, y)); }
    void key(SDL_Keycode k, SDL_Scancode sc, bool pressed) {
        SDL_Event ev{};
        ev.type = pressed ? SDL_KEYDOWN : SDL_KEYUP;
        ev.key.keysym.sym = k;
        ev.key.keysym.scancode = sc;
        input.handle(ev);
    }

    // Must be declared before input, which is built with a reference to it; members are destroyed
    // in reverse order, so input also goes first.
    Engine e;
    Object* canvas;
    Object* play;
    Object* volume;
    int clicks = 0;
    DesktopInput input{e};
};

TEST_F(UiTest, LayoutMatchesTheWidgetsOwnRectsAndDrawsHigherLayersLast) {
    Object& cover = kit::panel(e, "cover", canvas, {{0.5f, 0.5f}, {1280, 720}}, Color{0, 0, 0, 1});
    // The layer is set on the cover alone, and its text must take it over. The "after" label is
    // created later and would come last by hierarchy order, so the checks at the end show that the
    // layer counts first.
    cover.get<UiRect>()->layer = 5;
    Object& coverText = kit::label(e, "cover_text", &cover, {{0.5f, 1}, {300, 50}, {0, -10}, {0.5f, 1}}, "Loading");
    kit::label(e, "after", canvas, {{1, 1}, {100, 40}}, "x");

    const auto nodes = layoutUi(e.world());
    for (const UiNode& n : nodes) {
        const CanvasRect r = n.object->get<UiRect>()->canvasRect();
        EXPECT_FLOAT_EQ(n.rect.x, r.x) << n.object->name();
        EXPECT_FLOAT_EQ(n.rect.y, r.y) << n.object->name();
        EXPECT_FLOAT_EQ(n.rect.w, r.w) << n.object->name();
    }
    // The cover and its text come after everything of layer 0, in hierarchy order.
    ASSERT_GE(nodes.size(), 2u);
    EXPECT_EQ(nodes[nodes.size() - 2].object, &cover);
    EXPECT_EQ(nodes.back().object, &coverText);
    EXPECT_EQ(nodes.back().layer, 5);
}

TEST(CanvasTransform, ScalesTheReferenceCanvasToFitAndShowsMoreOfItOnTheLongerAxis) {
    struct Case {
        int w, h;
        float scale, screenW, screenH;
    };
    for (const Case& c : {Case{1280, 720, 1, 1280, 720}, Case{854, 480, 480.f / 720, 1281, 720},
                          Case{1920, 1080, 1.5f, 1280, 720}, Case{1024, 768, 0.8f, 1280, 960},
                          Case{2560, 1080, 1.5f, 2560 / 1.5f, 720}, Case{1280, 800, 1, 1280, 800}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The smaller ratio is the scale, and the other axis gets the extra room. For 1024x768
        // that is min(0.8, 1.07) = 0.8, so the screen is 1024 / 0.8 = 1280 wide and 768 / 0.8 =
        // 960 high.
        const CanvasTransform t = CanvasTransform::fit(c.w, c.h);
        EXPECT_FLOAT_EQ(t.scale, c.scale);
        const glm::vec2 screen = UiState::screenFor(c.w, c.h);
        EXPECT_NEAR(screen.x, c.screenW, 1);
        EXPECT_NEAR(screen.y, c.screenH, 1e-3);
        // The whole window is canvas: its far corner is the screen's far corner.
        const glm::vec2 corner = t.toCanvas({static_cast<float>(c.w), static_cast<float>(c.h)});
        EXPECT_NEAR(corner.x, screen.x, 1e-2);
        EXPECT_NEAR(corner.y, screen.y, 1e-2);
    }
}

TEST_F(UiTest, AButtonHoldsWhilePressedAndClicksOnReleaseOverIt) {
    Button* b = play->get<Button>();
    down(640, 360);  // on its caption label: the press goes to the button
    EXPECT_TRUE(b->pressed());
    EXPECT_EQ(clicks, 0);
    const auto nodes = layoutUi(e.world());
    for (const UiNode& n : nodes) {
        if (n.object->name() == "play_btn_text") {
            EXPECT_TRUE(n.held);  // the caption moves with it
        }
    }
    // Ten pixels from where the press began but still on the button, so a small movement does not
    // cost the click.
    up(650, 370);
    EXPECT_FALSE(b->pressed());
    EXPECT_EQ(clicks, 1);

    down(640, 360);
    drag(1000, 100);
    up(1000, 100);  // released elsewhere: no click
    EXPECT_FALSE(b->pressed());
    EXPECT_EQ(clicks, 1);

    // A button that is not interactable takes no press, so the release over it must not count
    // either.
    b->interactable = false;
    down(640, 360);
    EXPECT_FALSE(b->pressed());
    up(640, 360);
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, APanelAboveAButtonTakesThePressAndEmptySpaceIsFire1) {
    // The panel has no button of its own, yet it covers the one beneath. The press must stop at
    // it: neither the button nor Fire1 may see it.
    kit::panel(e, "popup", canvas, {{0.5f, 0.5f}, {400, 300}}, Color{0, 0, 0, 0.8f});
    down(640, 360);
    EXPECT_FALSE(play->get<Button>()->pressed());
    EXPECT_FALSE(e.input().button("Fire1"));
    up(640, 360);
    EXPECT_EQ(clicks, 0);

    down(1100, 600);
    EXPECT_TRUE(e.input().button("Fire1"));
    drag(1120, 590);
    input.update();
    // The pointer moved by (20, -10) pixels. The axes report a tenth of that with y turned
    // upwards, hence 2 and 1.
    EXPECT_FLOAT_EQ(e.input().axis("Mouse X"), 2.f);
    EXPECT_FLOAT_EQ(e.input().axis("Mouse Y"), 1.f);
    up(1120, 590);
    EXPECT_FALSE(e.input().button("Fire1"));
    // With no motion since the last update the axis falls back to 0: it carries the movement of
    // one update, not a position.
    input.update();
    EXPECT_FLOAT_EQ(e.input().axis("Mouse X"), 0.f);
}

TEST_F(UiTest, DraggingAVerticalSliderSetsItsValueBottomToTop) {
    Slider* s = volume->get<Slider>();
    // The rect is x 20..60, y 20..320; the knob (36.8 px) travels y 38.4..301.6.
    down(40, 301.6f);
    // The event carries y = 301, so the value is (301.6 - 301) / 263.2 * 10, about 0.02, which the
    // tolerance allows. The drag to 170 is exactly half of the 263.2 travel and gives 5; y = 0
    // lies beyond the end and is held at 10.
    EXPECT_NEAR(s->value(), 0, 0.05f);
    drag(40, 170);
    EXPECT_NEAR(s->value(), 5, 0.05f);
    drag(40, 0);
    EXPECT_FLOAT_EQ(s->value(), 10);
    up(40, 0);
    drag(40, 300);  // no longer held
    EXPECT_FLOAT_EQ(s->value(), 10);
}

TEST_F(UiTest, TheMouseTurnsTheEnginesSteeringWheelAndItIsDrawnTurned) {
    Object& wheel = kit::button(e, "wheel", canvas, {{0, 1}, {200, 200}, {100, -100}, {0.5f, 0.5f}}, "", nullptr);
    wheel.get<Image>()->sprite = "steering_wheel";
    auto& control = wheel.add<SteeringWheelControl>();
    // Centre at (100, 620): grab the top, pull it round a quarter turn clockwise to the right.
    down(100, 540);
    EXPECT_TRUE(wheel.get<Button>()->pressed());
    for (int deg = 0; deg <= 90; deg += 10) {
        // Screen y points down, so -90 degrees is straight up: deg 0 is (100, 540), where the
        // wheel was grabbed, and deg 90 is (180, 620). A frame after each ten degrees lets the
        // control follow the pull step by step. Whole-pixel events are the reason for the
        // tolerance of one degree.
        const float a = glm::radians(static_cast<float>(deg) - 90.f);
        drag(100 + 80 * std::cos(a), 620 + 80 * std::sin(a));
        e.frame();
    }
    EXPECT_NEAR(control.angle(), 90, 1);
    EXPECT_NEAR(e.input().axis("Horizontal"), 90 / control.maxAngle, 0.01f);
    const auto nodes = layoutUi(e.world());
    for (const UiNode& n : nodes) {
        if (n.object == &wheel) {
            EXPECT_NEAR(n.rotation, 90, 1);  // drawn turned clockwise, as it was pulled
        }
    }

    // A second finger elsewhere (a pedal) leaves the wheel's pointer alone.
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    // Finger positions are fractions of the window, so this touch is at (1152, 648), far from the
    // wheel.
    finger.tfinger.x = 0.9f;
    finger.tfinger.y = 0.9f;
    input.handle(finger);
    e.frame();
    EXPECT_NEAR(control.angle(), 90, 1);

    // The keyboard steers beside it: the stronger source wins.
    key(SDLK_a, SDL_SCANCODE_A, true);
    // The wheel still holds about 0.45 to the right while the key asks for -1. The result is -1,
    // so strength is compared by size without regard to sign, and letting go of the key gives the
    // wheel's value back.
    input.update();
    EXPECT_FLOAT_EQ(e.input().axis("Horizontal"), -1.f);
    key(SDLK_a, SDL_SCANCODE_A, false);
    input.update();
    EXPECT_NEAR(e.input().axis("Horizontal"), 0.45f, 0.01f);

    up(180, 620);
    // The released wheel gets 60 frames to come back to the centre before the axis is read.
    for (int i = 0; i < 60; ++i) e.frame();
    EXPECT_FLOAT_EQ(e.input().axis("Horizontal"), 0.f);
}

TEST_F(UiTest, KeysDriveTheAxesAndNameTheEngineKeys) {
    key(SDLK_w, SDL_SCANCODE_W, true);
    key(SDLK_RIGHT, SDL_SCANCODE_RIGHT, true);
    key(SDLK_SPACE, SDL_SCANCODE_SPACE, true);
    key(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
    key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
    input.update();
    Input& in = e.input();
    EXPECT_FLOAT_EQ(in.axis("Vertical"), 1);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1);
    EXPECT_TRUE(in.key("w"));
    EXPECT_TRUE(in.key("Space"));
    EXPECT_TRUE(in.keyDown("Space"));
    EXPECT_TRUE(in.button("Jump"));
    EXPECT_TRUE(in.button("Submit"));
    EXPECT_TRUE(in.keyDown("Escape"));
    EXPECT_TRUE(in.button("Cancel"));
    key(SDLK_w, SDL_SCANCODE_W, false);
    key(SDLK_s, SDL_SCANCODE_S, true);
    key(SDLK_SPACE, SDL_SCANCODE_SPACE, false);
    // W was released and S pressed before this one update, so the axis goes from 1 to -1 without
    // stopping at 0. keyUp reports the change made by this update, as keyDown did for the one
    // before.
    input.update();
    EXPECT_FLOAT_EQ(in.axis("Vertical"), -1);
    EXPECT_FALSE(in.key("Space"));
    EXPECT_TRUE(in.keyUp("Space"));
    EXPECT_EQ(keyName(SDLK_LSHIFT), "LeftShift");
}

// A pad's buttons arrive as controller events and do what the key table gives them: the d-pad
// moves the focus, A presses the focused button, B and Start press the back button.
TEST_F(UiTest, PadButtonsMoveTheFocusAndPressLikeTheirKeys) {
    int backs = 0;
    Object& quit = kit::button(e, "quit_btn", canvas, {{0.5f, 0.5f}, {200, 60}, {0, 120}}, "Quit", [&backs] { ++backs; });
    // Play is where the focus starts, and Quit is the button that the back keys press wherever the
    // focus is.
    kit::keys(*canvas, {play}, &quit);
    auto pad = [&](SDL_GameControllerButton b) {
        for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
            SDL_Event ev{};
            ev.type = type;
            ev.cbutton.button = static_cast<Uint8>(b);
            input.handle(ev);
            // The press gets an update and a frame of its own before the release is sent, so the
            // two are not merged into one update.
            if (type == SDL_CONTROLLERBUTTONDOWN) {
                input.update();
                e.frame();
            }
        }
        e.frame();
    };
    // The focus is given out during a frame, so one has to run before it can be read.
    e.frame();
    ASSERT_EQ(e.ui().focused(), play->get<Button>());
    pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(e.ui().focused(), quit.get<Button>());
    pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(e.ui().focused(), play->get<Button>());
    pad(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(clicks, 1);
    pad(SDL_CONTROLLER_BUTTON_B);
    pad(SDL_CONTROLLER_BUTTON_START);
    EXPECT_EQ(backs, 2);
    // Play still had the focus while B and Start were pressed, and its count has not moved: back
    // goes to Quit directly.
    EXPECT_EQ(clicks, 1);
}

// The left stick moves the focus as the d-pad does: one step each time it is pushed well over
// and let come back; over a full-screen ad it moves the ad's ring, and A presses what the ring is
// on, never the game's button under it. A virtual pad stands in for a real one.
TEST_F(UiTest, TheLeftStickMovesTheFocusOneStepAPushAndOnAnAdTheAdsRing) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    SDL_Event added{};
    added.type = SDL_CONTROLLERDEVICEADDED;
    // For an added device SDL puts the device index in which; for a removed one, further down, it
    // is the instance id.
    added.cdevice.which = index;
    input.handle(added);
    // SDL finds a joystick by instance id only once it is open, so a result here also shows that
    // the input opened the pad on the event above.
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(stick, nullptr);
    Object& quit = kit::button(e, "quit_btn", canvas, {{0.5f, 0.5f}, {200, 60}, {0, 120}}, "Quit", nullptr);
    // A third button below Quit gives the focus somewhere to go. Without it, a wrong second step
    // from a held stick would go unnoticed.
    kit::button(e, "help_btn", canvas, {{0.5f, 0.5f}, {200, 60}, {0, 240}}, "Help", nullptr);
    kit::keys(*canvas, {play});
    // One reading of the stick: set the virtual axis, let SDL take it in, then update and run a
    // frame. Positive y is down.
    auto push = [&](Sint16 y) {
        SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, y);
        SDL_JoystickUpdate();
        input.update();
        e.frame();
    };
    push(0);
    ASSERT_EQ(e.ui().focused(), play->get<Button>());
    push(32767);  // down
    EXPECT_EQ(e.ui().focused(), quit.get<Button>());
    push(32767);  // held: no second step
    EXPECT_EQ(e.ui().focused(), quit.get<Button>());
    push(-32767);  // straight up
    push(-32767);
    EXPECT_EQ(e.ui().focused(), play->get<Button>());
    push(0);

    const std::string unit = "aaaaaaaaaaaaaaaa";
    // Initialising, loading and showing are each followed by a tick, which lets the local network
    // carry out one request before the next is made.
    LocalAdNetwork ads({{unit, AdFormat::Interstitial}});
    e.provide<AdNetwork>(&ads);
    ads.initializeSdk();
    ads.tick(0.01);
    ads.loadAd(AdFormat::Interstitial, unit);
    ads.tick(1);
    ads.showAd(AdFormat::Interstitial, unit);
    ads.tick(0.01);
    e.setForeground(false);  // as the full-screen ad takes the app away
    // Looks at the ad shown last, and answers None once no overlay is left, which is how the test
    // sees that the ad was closed.
    auto ring = [&] { return ads.overlays().empty() ? AdOverlay::Focus::None : ads.overlays().back().focus; };
    auto padA = [&] {
        for (Uint32 type : {SDL_CONTROLLERBUTTONDOWN, SDL_CONTROLLERBUTTONUP}) {
            SDL_Event ev{};
            ev.type = type;
            ev.cbutton.button = SDL_CONTROLLER_BUTTON_A;
            input.handle(ev);
        }
        input.update();
        e.frame();
        ads.tick(0.01);
    };
    ASSERT_EQ(ring(), AdOverlay::Focus::Close);
    push(32767);
    EXPECT_EQ(ring(), AdOverlay::Focus::Action);
    // Back to the centre, so that the next push counts as a new one.
    push(0);
    padA();
    EXPECT_EQ(ads.records().back().event, "click") << "A on Install now clicks through";
    push(-32767);
    EXPECT_EQ(ring(), AdOverlay::Focus::Close);
    push(0);
    padA();
    EXPECT_EQ(ring(), AdOverlay::Focus::None) << "A on the close control closes the ad";
    EXPECT_EQ(clicks, 0) << "the game's button under the ad saw none of it";
    EXPECT_EQ(e.ui().focused(), play->get<Button>());
    // The network is a local of this test while the engine belongs to the fixture and outlives it,
    // so the pointer is taken back before it would dangle.
    e.provide<AdNetwork>(nullptr);
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = SDL_JoystickInstanceID(stick);
    // The input lets go of the pad before the virtual device is detached and the subsystem is shut
    // down, the reverse of the order at the start.
    input.handle(removed);
    SDL_JoystickDetachVirtual(index);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

TEST_F(UiTest, TheGameSeesNoInputWhileInTheBackground) {
    // Set before any event is sent. The press lands on the button and the key is one that drives
    // an axis, so either would show a result in the foreground.
    e.setForeground(false);
    down(640, 360);
    EXPECT_FALSE(play->get<Button>()->pressed());
    key(SDLK_UP, SDL_SCANCODE_UP, true);
    input.update();
    EXPECT_FLOAT_EQ(e.input().axis("Vertical"), 0);
    up(640, 360);
    EXPECT_EQ(clicks, 0);
}

}  // namespace
}  // namespace cs::render
