/*
 * Builds small scenes, edits them, and checks that layout, pointer hits and button focus match the
 * tree as it stands at that moment. The layout tests call layoutUi and compare the order of object
 * names or single node fields, and hand the same kind of node list to hitTest. The focus test
 * instead runs frames and asks engine.ui() which button holds the focus. The first two tests
 * change one live scene step by step, so each expected list rests on the edits above it; the focus
 * test loads a fresh scene for each case.
 */
#include "engine/ui_layout.h"
#include "engine/ui_state.h"

#include <functional>
#include <vector>

#include "support/engine_fixture.h"

namespace cs::test {

using UiLayoutTest = EngineTest;

namespace {
// Keeps the order layoutUi returns, so a comparison fails on a wrong order as well as on a missing
// or extra object.
std::vector<std::string> laidOut(const World& w) {
    std::vector<std::string> names;
    for (const UiNode& n : layoutUi(w)) names.push_back(n.object->name());
    return names;
}
}  // namespace

// The layout walks only the parts of the tree that hold UI, so what it skips has to follow every
// move, addition and removal.
TEST_F(UiLayoutTest, FindsUiObjectsWhereverTheyMoveInTheTree) {
    loadScene([](Engine& e) {
        Object& city = e.world().create("city");
        e.world().create("lamp", &city);
        Object& canvas = e.world().create("canvas");
        canvas.add<UiRect>();
        e.world().create("hud", &canvas).add<UiRect>();
    });
    World& w = engine.world();
    Object& city = *w.findAny("city");
    Object& lamp = *w.findAny("lamp");
    Object& hud = *w.findAny("hud");
    using Names = std::vector<std::string>;
    EXPECT_EQ(laidOut(w), (Names{"canvas", "hud"}));

    // city was created before canvas, so once hud hangs under city's lamp it comes out ahead of
    // canvas. lamp and city have no rect and give no node of their own.
    hud.setParent(&lamp);
    EXPECT_EQ(laidOut(w), (Names{"hud", "canvas"})) << "moved under an object without a rect";
    EXPECT_EQ(city.uiRectsInTree(), 1);

    Object& late = create("late", &lamp);
    EXPECT_EQ(laidOut(w), (Names{"hud", "canvas"}));
    late.add<UiRect>();
    EXPECT_EQ(laidOut(w), (Names{"hud", "late", "canvas"})) << "a rect added after its object";

    // With no parent, hud becomes a root behind canvas, and city's count drops from 2 to 1 because
    // late is still below it.
    hud.setParent(nullptr);
    EXPECT_EQ(laidOut(w), (Names{"late", "canvas", "hud"}));
    EXPECT_EQ(city.uiRectsInTree(), 1);
    engine.world().destroy(lamp);
    frames(1);
    EXPECT_EQ(laidOut(w), (Names{"canvas", "hud"}));
    EXPECT_EQ(city.uiRectsInTree(), 0) << "a destroyed subtree takes its rects along";
    // sign gets its rect while its root is off. Switching city on must bring it in, ahead of
    // canvas because city is still the first root.
    city.setActive(false);
    create("sign", &city).add<UiRect>();
    EXPECT_EQ(laidOut(w), (Names{"canvas", "hud"})) << "hidden";
    city.setActive(true);
    EXPECT_EQ(laidOut(w), (Names{"sign", "canvas", "hud"}));
}

}  // namespace cs::test

namespace cs::test {

// The layout keeps its list of objects between calls; what it reads from them must still be now.
TEST_F(UiLayoutTest, ReadsRectsLayersAndWidgetsAsTheyAreAtEachCall) {
    loadScene([](Engine& e) {
        Object& canvas = e.world().create("canvas");
        canvas.add<UiRect>().stretch = {true, true};
        for (const char* name : {"low", "high"}) {
            auto& r = e.world().create(name, &canvas).add<UiRect>();
            r.size = {100, 100};
        }
    });
    World& w = engine.world();
    Object& low = *w.findAny("low");
    Object& high = *w.findAny("high");
    using Names = std::vector<std::string>;
    EXPECT_EQ(laidOut(w), (Names{"canvas", "low", "high"}));
    EXPECT_EQ(hitTest(layoutUi(w), {640, 360}), nullptr) << "nothing there takes the pointer yet";

    low.get<UiRect>()->layer = 2;
    EXPECT_EQ(laidOut(w), (Names{"canvas", "high", "low"})) << "a layer edited in place";
    // low now spans x from 890 to 990, so the point (940, 360) used below is its middle and (640,
    // 360) is left to high.
    low.get<UiRect>()->offset = {300, 0};
    for (const UiNode& n : layoutUi(w))
        if (n.object == &low) {
            EXPECT_FLOAT_EQ(n.rect.x, 640 - 50 + 300) << "a rect edited in place";
        }

    high.add<Button>();
    const std::vector<UiNode> nodes = layoutUi(w);  // the hit points into it
    const UiNode* hit = hitTest(nodes, {640, 360});
    ASSERT_NE(hit, nullptr) << "a button added to a laid-out object";
    EXPECT_EQ(hit->object, &high);
    EXPECT_EQ(hit->button, high.get<Button>());
    auto& image = low.add<Image>();
    // The node is read within the same expression, while the temporary vector that holds it still
    // exists.
    EXPECT_EQ(hitTest(layoutUi(w), {940, 360})->object, &low);
    image.color.a = 0;
    EXPECT_EQ(hitTest(layoutUi(w), {940, 360}), nullptr) << "a clear image lets the pointer through";

    high.get<Button>()->setPressed(true);
    for (const UiNode& n : layoutUi(w))
        if (n.object == &high) {
            EXPECT_TRUE(n.held);
        }
    high.setActive(false);
    EXPECT_EQ(laidOut(w), (Names{"canvas", "low"}));
    // A width of 1600 moves the centre from 640 to 800, so low's left edge goes from 890 to 1050.
    engine.ui().setScreen({1600, 720});
    for (const UiNode& n : layoutUi(w))
        if (n.object == &low) {
            EXPECT_FLOAT_EQ(n.rect.x, 800 - 50 + 300) << "the window grew";
        }
}

}  // namespace cs::test

namespace cs::test {

// The focus is worked out again only when what it is worked out from changed: each thing a
// builder or the game edits in place, with no key pressed and nothing shown or hidden, must
// still move it. The focus starts on "ok", the first main button; "other" is the second.
TEST_F(UiLayoutTest, FocusFollowsInPlaceEditsWithoutAKey) {
    struct Case {
        const char* what;
        std::function<void(World&)> edit;
        // An empty string stands for no focused button at all.
        const char* focused;  // after the edit
    };
    auto rect = [](World& w, const char* name) { return w.findAny(name)->get<UiRect>(); };
    const std::vector<Case> cases = {
        {"ok no longer takes presses", [](World& w) { w.findAny("ok")->get<Button>()->interactable = false; },
         "other"},
        {"the clear veil over ok turned opaque", [](World& w) { w.findAny("veil")->get<Image>()->color.a = 1; },
         "other"},
        {"the wall moved over ok", [&](World& w) { rect(w, "wall")->offset = {0, 0}; }, "other"},
        {"the shield under ok raised above it", [&](World& w) { rect(w, "shield")->layer = 1; }, "other"},
        {"the scope names other alone",
         [](World& w) { w.findAny("panel")->get<FocusScope>()->main = {Ref<Object>(w.findAny("other"))}; },
         "other"},
        {"the scope switched off", [](World& w) { w.findAny("panel")->get<FocusScope>()->setEnabled(false); }, ""},
    };
    for (const Case& c : cases) {
        loadScene(
            [](Engine& e) {
                Object& panel = e.world().create("panel");
                panel.add<UiRect>().stretch = {true, true};
                // Each rect is 120 by 60 around the panel's middle plus its offset, so other, 100
                // away vertically, and wall, 400 to the side, start clear of ok.
                auto place = [&](const char* name, glm::vec2 offset, int layer) -> Object& {
                    Object& o = e.world().create(name, &panel);
                    UiRect& r = o.add<UiRect>();
                    r.size = {120, 60};
                    r.offset = offset;
                    r.layer = layer;
                    return o;
                };
                // Created before ok on the same layer, shield lies below it; raising it to layer 1
                // is enough to cover ok.
                place("shield", {0, 0}, 0).add<Image>();  // opaque, drawn under the buttons
                Object& ok = place("ok", {0, 0}, 0);
                ok.add<Button>();
                Object& other = place("other", {0, -100}, 0);
                other.add<Button>();
                place("veil", {0, 0}, 1).add<Image>().color.a = 0;  // over ok, clear
                place("wall", {400, 0}, 1).add<Image>();            // opaque, beside
                panel.add<FocusScope>().main = {Ref<Object>(&ok), Ref<Object>(&other)};
            },
            c.what);
        frames(3);
        ASSERT_NE(engine.ui().focused(), nullptr) << c.what;
        // Confirms the starting point first: a case expecting other would prove nothing if the
        // focus had begun there.
        ASSERT_EQ(engine.ui().focused()->object().name(), "ok") << c.what;
        c.edit(engine.world());
        frames(2);
        const Button* f = engine.ui().focused();
        EXPECT_EQ(f ? f->object().name() : "", c.focused) << c.what;
    }
}

}  // namespace cs::test
