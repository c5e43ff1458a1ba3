// The map widget's projection of ground points into its rect.
#include <gtest/gtest.h>

#include "engine/map_view.h"

namespace cs {

TEST(MapView, PlacesGroundPointsNorthUpAndTurnedWithTheHeading) {
    MapView map;
    map.centre = {100, 50};
    map.radius = 50;
    struct Case {
        bool headingUp;
        float heading;
        glm::vec2 ground, expected;  // expected as a fraction of a square rect
    };
    const Case cases[] = {
        {false, 0, {100, 50}, {0.5f, 0.5f}},   // the centre
        {false, 0, {100, 100}, {0.5f, 0}},     // north (+z) is up
        {false, 0, {150, 50}, {1, 0.5f}},      // east (+x) is right
        {false, 90, {150, 50}, {1, 0.5f}},     // north-up ignores the heading
        {true, 90, {150, 50}, {0.5f, 0}},      // heading east: east is up
        {true, 90, {100, 0}, {1, 0.5f}},       // and south is on the right
        {true, 180, {100, 0}, {0.5f, 0}},      // heading south: south is up
    };
    for (const Case& c : cases) {
        map.headingUp = c.headingUp;
        map.heading = c.heading;
        const glm::vec2 f = map.toRect(c.ground, {200, 200});
        EXPECT_NEAR(f.x, c.expected.x, 1e-4f) << c.headingUp << " " << c.heading;
        EXPECT_NEAR(f.y, c.expected.y, 1e-4f) << c.headingUp << " " << c.heading;
    }
    map.headingUp = false;
    EXPECT_NEAR(map.toRect({100, 100}, {400, 200}).y, 0, 1e-4f) << "the shorter side spans two radii";
    EXPECT_NEAR(map.toRect({200, 50}, {400, 200}).x, 1, 1e-4f);
}

}  // namespace cs
