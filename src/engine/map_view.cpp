#include "engine/map_view.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

namespace cs {

glm::vec2 MapView::toRect(glm::vec2 ground, glm::vec2 rectSize) const {
    glm::vec2 d = ground - centre;
    if (headingUp) {
        // Turn the ground so the heading points up: a right turn of the truck turns the map left.
        const float r = glm::radians(heading);
        const float c = std::cos(r), s = std::sin(r);
        d = {d.x * c - d.y * s, d.x * s + d.y * c};
    }
    const float span = 2 * std::max(radius, 1.f);
    const float aspect = rectSize.y > 0 ? rectSize.x / rectSize.y : 1.f;
    // The nearer edge is `radius` away; the longer side shows more.
    const glm::vec2 extent = aspect >= 1 ? glm::vec2(span * aspect, span) : glm::vec2(span, span / aspect);
    return {0.5f + d.x / extent.x, 0.5f - d.y / extent.y};
}

void MapView::describe(nlohmann::json& out) const {
    out["centre"] = {centre.x, centre.y};
    out["headingUp"] = headingUp;
    out["heading"] = heading;
    out["lines"] = lines.size();
}

const char* markerKindName(MapMarker::Kind k) {
    switch (k) {
        case MapMarker::Kind::Vehicle:
            return "vehicle";
        case MapMarker::Kind::Walker:
            return "walker";
        case MapMarker::Kind::Target:
            return "target";
        case MapMarker::Kind::Yard:
            return "yard";
        case MapMarker::Kind::Gift:
            return "gift";
    }
    return "target";
}

void MapMarker::describe(nlohmann::json& out) const {
    out["marker"] = markerKindName(kind);
    out["at"] = {at.x, at.y};
}

}  // namespace cs
