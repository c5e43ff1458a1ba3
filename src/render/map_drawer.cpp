/*
 * Draws the map in layers: frame, background, lines, then markers. Positions go through the map's
 * toRect() into fractions of the rect, where clipping and edge pinning happen, and become pixels
 * only when handed to the batch. Sizes given in ground units use one pixels-per-unit factor, while
 * marker sizes are fixed and follow the UI scale.
 */
#include "render/map_drawer.h"

#include <algorithm>
#include <cmath>

namespace cs::render {

namespace {

Color markerColor(MapMarker::Kind k) {
    switch (k) {
        case MapMarker::Kind::Vehicle:
            return Color::rgb(0xffca28);
        case MapMarker::Kind::Walker:
            return Color::rgb(0x4fc3f7);
        case MapMarker::Kind::Target:
            return Color::rgb(0x66bb6a);
        case MapMarker::Kind::Yard:
            return Color::rgb(0xff7043);
        case MapMarker::Kind::Gift:
            return Color::rgb(0xe040fb);
    }
    return Color{1, 1, 1, 1};
}

}  // namespace

// Keeps the part of the segment between t0, the latest entry over an edge, and t1, the earliest
// exit. When it returns false, a and b are unchanged.
bool clipToUnit(glm::vec2& a, glm::vec2& b) {
    // Liang-Barsky against 0 <= x, y <= 1.
    const glm::vec2 d = b - a;
    float t0 = 0, t1 = 1;
    // One entry per edge, in the order x = 0, x = 1, y = 0, y = 1. A point at t is inside an edge
    // while p * t <= q, so a negative p means the segment is entering there.
    const float p[4] = {-d.x, d.x, -d.y, d.y};
    const float q[4] = {a.x, 1 - a.x, a.y, 1 - a.y};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this edge: it is wholly outside or this edge cuts nothing, and dividing by p
        // must be avoided.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        // From (-0.5, 0.5) to (0.5, 0.5), the first edge has p = -1 and q = -0.5, so t0 becomes
        // 0.5 and a moves to (0, 0.5).
        const float t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1) return false;
    }
    // Both new ends are measured from the old a, which the next line overwrites.
    const glm::vec2 from = a;
    a = from + d * t0;
    b = from + d * t1;
    return true;
}

void drawMap(UiBatch& batch, const Object& o, const MapView& map, const PxRect& r, float scale) {
    const glm::vec2 size{r.w, r.h};
    batch.rect(r.inset(-2 * scale), Color{1, 1, 1, 0.55f}, 12 * scale);
    batch.rect(r, map.background, 10 * scale);
    // Ground units to pixels: the map spans 2 * radius across its shorter side.
    const float pxPerUnit = std::min(r.w, r.h) / (2 * std::max(map.radius, 1.f));
    for (const MapLine& l : map.lines) {
        glm::vec2 a = map.toRect(l.a, size), b = map.toRect(l.b, size);
        // Extend by half the width so crossings join up, then clip.
        const glm::vec2 dir = b - a;
        // The length is taken in pixels, since fractions differ in scale between x and y on a rect
        // that isn't square. Near-zero lines have no direction to extend along and would divide by
        // almost nothing below.
        const float len = glm::length(dir * size);
        if (len < 1e-3f) continue;
        const glm::vec2 ext = dir * (l.width * 0.5f * pxPerUnit / len);
        a -= ext;
        b += ext;
        if (!clipToUnit(a, b)) continue;
        const glm::vec2 pa = glm::vec2(r.x, r.y) + a * size, pb = glm::vec2(r.x, r.y) + b * size;
        const glm::vec2 mid = (pa + pb) * 0.5f;
        const float length = glm::distance(pa, pb);
        const float width = std::max(l.width * pxPerUnit, 1.5f * scale);
        const float angle = glm::degrees(std::atan2(pb.y - pa.y, pb.x - pa.x));
        batch.rect({mid.x - length / 2, mid.y - width / 2, length, width}, map.lineColor, 0, 1, angle);
    }
    // Targets under the vehicle and the walker, so the player's own marker is always on top.
    const MapMarker::Kind order[] = {MapMarker::Kind::Gift, MapMarker::Kind::Yard, MapMarker::Kind::Target,
                                     MapMarker::Kind::Vehicle, MapMarker::Kind::Walker};
    // One pass over the children per kind makes the order above the drawing order, whatever order
    // the children are in.
    for (MapMarker::Kind kind : order)
        for (const auto& child : o.children()) {
            const MapMarker* m = child->get<MapMarker>();
            if (!m || m->kind != kind || !child->shown()) continue;
            glm::vec2 f = map.toRect(m->at, size);
            const float margin = 8 * scale;
            // The margin as a fraction per axis: 8 pixels of a 160-pixel width is 0.05, so markers
            // keep between 0.05 and 0.95.
            const glm::vec2 lo = glm::vec2(margin) / size, hi = glm::vec2(1) - lo;
            const bool inside = f.x >= lo.x && f.x <= hi.x && f.y >= lo.y && f.y <= hi.y;
            if (!inside && !m->pinToEdge) continue;
            if (!inside) {
                // Along the line from the centre to the edge: the way to it.
                const glm::vec2 d = f - glm::vec2(0.5f);
                // The smaller factor belongs to the border met first. With hi.x at 0.95, a marker
                // at (1.5, 0.5) has d = (1, 0) and k = 0.45, and lands on (0.95, 0.5). The 1e-4
                // floor stands in for a zero component.
                const float k = std::min((hi.x - 0.5f) / std::max(std::abs(d.x), 1e-4f),
                                         (hi.y - 0.5f) / std::max(std::abs(d.y), 1e-4f));
                f = glm::vec2(0.5f) + d * std::min(k, 1.f);
            }
            const glm::vec2 p = glm::vec2(r.x, r.y) + f * size;
            const Color c = markerColor(kind);
            switch (kind) {
                case MapMarker::Kind::Vehicle:
                case MapMarker::Kind::Walker: {
                    const float d = (kind == MapMarker::Kind::Vehicle ? 20.f : 14.f) * scale;
                    const PxRect box{p.x - d / 2, p.y - d / 2, d, d};
                    // The larger dark copy goes first, so its rim remains as an outline around the
                    // coloured one.
                    batch.sprite(SpriteKind::Arrow, box.inset(-2 * scale), Color{0, 0, 0, 0.8f},
                                 map.screenAngle(m->heading));
                    batch.sprite(SpriteKind::Arrow, box, c, map.screenAngle(m->heading));
                    break;
                }
                case MapMarker::Kind::Yard: {
                    const float d = 16 * scale;
                    const PxRect box{p.x - d / 2, p.y - d / 2, d, d};
                    batch.rect(box.inset(-2 * scale), Color{0, 0, 0, 0.8f}, 3 * scale);
                    batch.rect(box, c, 3 * scale);
                    break;
                }
                case MapMarker::Kind::Target:
                case MapMarker::Kind::Gift: {
                    const float d = (kind == MapMarker::Kind::Target ? 11.f : 9.f) * scale;
                    const PxRect box{p.x - d / 2, p.y - d / 2, d, d};
                    batch.sprite(SpriteKind::Circle, box.inset(-2 * scale), Color{0, 0, 0, 0.8f});
                    batch.sprite(SpriteKind::Circle, box, c);
                    break;
                }
            }
        }
}

}  // namespace cs::render
