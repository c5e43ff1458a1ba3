#pragma once
// A top-down map widget: lines of the ground plan (x, z on the ground) seen around a centre,
// north-up or turned with a heading, and markers (its children with a MapMarker). State only;
// the renderer draws it inside the object's UiRect, clipped to it.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/ui.h"

namespace cs {

struct MapLine {
    glm::vec2 a{0}, b{0};
    float width = 1;  // ground units
};

class MapView : public Component {
public:
    std::vector<MapLine> lines;
    Color background{0.08f, 0.1f, 0.12f, 0.8f};
    Color lineColor{0.55f, 0.58f, 0.62f, 1};
    glm::vec2 centre{0};
    float heading = 0;       // degrees (0 along +z, 90 along +x): up on the map when headingUp
    bool headingUp = false;  // otherwise +z is up and +x right
    float radius = 80;       // ground units from the centre to the nearer edge

    // Where a ground point lands, as a fraction of the widget's rect (0..1, y down); outside
    // 0..1 it is off the map.
    glm::vec2 toRect(glm::vec2 ground, glm::vec2 rectSize) const;
    // The on-map turn of something heading `degrees`, clockwise on screen.
    float screenAngle(float degrees) const { return headingUp ? degrees - heading : degrees; }
    void describe(nlohmann::json& out) const override;
};

class MapMarker : public Component {
public:
    enum class Kind { Vehicle, Walker, Target, Yard, Gift };
    Kind kind = Kind::Target;
    glm::vec2 at{0};
    float heading = 0;
    // Markers off the map are drawn at its edge (the way to a far target).
    bool pinToEdge = false;
    void describe(nlohmann::json& out) const override;
};

const char* markerKindName(MapMarker::Kind k);

}  // namespace cs
