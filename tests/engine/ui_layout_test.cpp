#include "engine/ui_layout.h"

#include "support/engine_fixture.h"

namespace cs::test {

using UiLayoutTest = EngineTest;

namespace {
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

    hud.setParent(&lamp);
    EXPECT_EQ(laidOut(w), (Names{"hud", "canvas"})) << "moved under an object without a rect";
    EXPECT_EQ(city.uiRectsInTree(), 1);

    Object& late = create("late", &lamp);
    EXPECT_EQ(laidOut(w), (Names{"hud", "canvas"}));
    late.add<UiRect>();
    EXPECT_EQ(laidOut(w), (Names{"hud", "late", "canvas"})) << "a rect added after its object";

    hud.setParent(nullptr);
    EXPECT_EQ(laidOut(w), (Names{"late", "canvas", "hud"}));
    EXPECT_EQ(city.uiRectsInTree(), 1);
    engine.world().destroy(lamp);
    frames(1);
    EXPECT_EQ(laidOut(w), (Names{"canvas", "hud"}));
    EXPECT_EQ(city.uiRectsInTree(), 0) << "a destroyed subtree takes its rects along";
    city.setActive(false);
    create("sign", &city).add<UiRect>();
    EXPECT_EQ(laidOut(w), (Names{"canvas", "hud"})) << "hidden";
    city.setActive(true);
    EXPECT_EQ(laidOut(w), (Names{"sign", "canvas", "hud"}));
}

}  // namespace cs::test
