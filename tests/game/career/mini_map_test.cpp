// The corner map: its markers follow the game (boxes still to empty, the yard, gifts, the
// player), it hides under covering panels, and its north-up or heading-up choice is saved.
#include "engine/map_view.h"
#include "game/career/mini_map.h"
#include "game/core/saved_keys.h"
#include "support/play_fixture.h"
#include "scenes/city_map.h"

namespace cs::test {

using MiniMapTest = PlayTest;

namespace {
// Counts markers of one kind whose objects are shown. A marker that is hidden and one that is gone
// both lower the count, so the tests don't depend on which way a marker leaves the map.
int shownMarkers(Engine& e, MapMarker::Kind kind) {
    int n = 0;
    e.world().forEachObject([&](Object& o) {
        if (const auto* m = o.get<MapMarker>(); m && o.shown() && m->kind == kind) ++n;
    });
    return n;
}
int shownTagged(Engine& e, const char* tag) {
    int n = 0;
    e.world().forEachObject([&](Object& o) { n += o.shown() && o.tag() == tag; });
    return n;
}
}  // namespace

TEST_F(MiniMapTest, MarksThePlayerTheBoxesStillToEmptyTheYardAndTheGifts) {
    start(1, 1);
    pressOk();
    ASSERT_TRUE(isShown("minimap"));
    EXPECT_EQ(need("minimap").get<MapView>()->lines.size(), city::roads().size() + 4);
    EXPECT_EQ(shownMarkers(engine, MapMarker::Kind::Walker), 1);
    EXPECT_EQ(shownMarkers(engine, MapMarker::Kind::Yard), 1);
    // The expected number is read from the world before anything is emptied, so the test holds for
    // whatever number of boxes the level places.
    const int boxes = shownTagged(engine, "attach");
    ASSERT_GT(boxes, 0);
    EXPECT_EQ(shownMarkers(engine, MapMarker::Kind::Target), boxes);
    EXPECT_EQ(shownMarkers(engine, MapMarker::Kind::Gift), shownTagged(engine, "Gift"));
    const auto* yard = need("minimap_yard").get<MapMarker>();
    EXPECT_EQ(yard->at, glm::vec2(city::yard().unloading.at));

    takeTheWheel();
    frames(1);
    EXPECT_EQ(shownMarkers(engine, MapMarker::Kind::Walker), 0) << "at the wheel only the truck is marked";
    const auto* mark = need("minimap_vehicle").get<MapMarker>();
    // The map is flat: its x is the world's x and its y is the world's z, so height plays no part.
    EXPECT_NEAR(mark->at.x, truck().position().x, 1e-3f);
    EXPECT_NEAR(mark->at.y, truck().position().z, 1e-3f);
    EXPECT_EQ(need("minimap").get<MapView>()->centre, mark->at);

    // A box on the hook and an emptied one are off the map.
    Object& box = need("freeMode_trash[0]");
    placeBefore(truck(), box, -90, 1.0f);
    frames(2);
    click("DumberAttactButton");
    frames(1);
    EXPECT_EQ(shownMarkers(engine, MapMarker::Kind::Target), boxes - 1);
    // Long enough for the hooked box to be emptied, which the tag check confirms. The count must
    // stay at one less: the marker may not come back when the box is released.
    seconds(13);
    ASSERT_EQ(box.tag(), "Fill");
    EXPECT_EQ(shownMarkers(engine, MapMarker::Kind::Target), boxes - 1);

    click("pause_btn");
    frames(1);
    EXPECT_FALSE(isShown("minimap")) << "hidden under the pause menu";
}

TEST_F(MiniMapTest, ATapFlipsNorthUpAndHeadingUpAndTheChoiceIsKept) {
    start(1, 1);
    pressOk();
    EXPECT_FALSE(need("minimap").get<MapView>()->headingUp) << "north-up at first";
    ASSERT_TRUE(click("minimap"));
    EXPECT_TRUE(need("minimap").get<MapView>()->headingUp);
    EXPECT_EQ(keys::MinimapHeadingUp.get(engine.state()), 1);
    // Loading another level builds a new map, so heading-up can only come from the saved value.
    start(2, 4);
    EXPECT_TRUE(need("minimap").get<MapView>()->headingUp) << "a new level keeps the choice";
    pressOk();
    ASSERT_TRUE(click("minimap"));
    // The fallback here is 1, so a missing key would fail the check. The second tap must really
    // store 0.
    EXPECT_EQ(keys::MinimapHeadingUp.get(engine.state(), 1), 0);
}

}  // namespace cs::test
