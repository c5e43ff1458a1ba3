/*
 * Generates the unit shapes, centred on the origin and one unit across, into one shared vertex
 * list and one shared index list. A builder appends one shape and hands back the range it filled:
 * base vertex, first index and index count. Indices count from the shape's own base vertex, so a
 * draw has to add the base. Round shapes are built a second time with fewer segments for the
 * coarse set.
 */
#include "render/meshes.h"

#include <cmath>

namespace cs::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Notes where the lists end when it is made, and done() counts from there. So only one builder may
// be at work on a set at a time: vertices appended by another would shift the indices, and its
// triangles would land in this range.
struct Builder {
    MeshSet& set;
    int32_t base;
    int32_t first;

    explicit Builder(MeshSet& s)
        : set(s), base(static_cast<int32_t>(s.vertices.size())), first(static_cast<int32_t>(s.indices.size())) {}

    uint32_t vertex(glm::vec3 p, glm::vec3 n, float cap = 0) {
        set.vertices.push_back({glm::vec4(p, cap), glm::normalize(n)});
        return static_cast<uint32_t>(set.vertices.size()) - static_cast<uint32_t>(base) - 1;
    }
    void tri(uint32_t a, uint32_t b, uint32_t c) { set.indices.insert(set.indices.end(), {a, b, c}); }
    // a-b-c-d counter-clockwise seen from outside.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        tri(a, b, c);
        tri(a, c, d);
    }
    // A flat face from its corners, counter-clockwise seen from outside.
    void face(std::initializer_list<glm::vec3> corners) {
        // The normal comes from the first three corners, so the face must be flat, and the fan
        // below needs it convex: four corners give triangles 0-1-2 and 0-2-3. Corners are not
        // shared between faces, which keeps the edges hard.
        const glm::vec3* c = corners.begin();
        const glm::vec3 n = glm::normalize(glm::cross(c[1] - c[0], c[2] - c[0]));
        uint32_t first = vertex(c[0], n);
        for (std::size_t i = 1; i < corners.size(); ++i) vertex(c[i], n);
        for (uint32_t i = 1; i + 1 < corners.size(); ++i) tri(first, first + i, first + i + 1);
    }
    MeshRange done() const { return {base, first, static_cast<int32_t>(set.indices.size()) - first}; }
};

MeshRange box(MeshSet& s) {
    Builder b(s);
    const float h = 0.5f;
    b.face({{h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}});      // +x
    b.face({{-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}});  // -x
    b.face({{-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}});      // +y
    b.face({{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}});  // -y
    b.face({{h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}});      // +z
    b.face({{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}});  // -z
    return b.done();
}

MeshRange plane(MeshSet& s) {
    Builder b(s);
    const float h = 0.5f;
    // A single face with its normal along +y; there is no underside.
    b.face({{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}});
    return b.done();
}

MeshRange wedge(MeshSet& s) {
    // Full height at the back (-z), sloping down to the front edge (+z).
    Builder b(s);
    const float h = 0.5f;
    b.face({{-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}});  // bottom
    b.face({{-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}});  // back
    b.face({{-h, h, -h}, {-h, -h, h}, {h, -h, h}, {h, h, -h}});    // slope
    b.face({{h, -h, -h}, {h, h, -h}, {h, -h, h}});                 // +x side
    b.face({{-h, -h, h}, {-h, h, -h}, {-h, -h, -h}});              // -x side
    return b.done();
}

MeshRange cylinder(MeshSet& s, int segments) {
    Builder b(s);
    const float r = 0.5f, h = 0.5f;
    // The last step repeats the first position, so the quads below need no wrap-around: 28
    // segments make 29 bottom and top pairs.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        const glm::vec3 n{std::cos(a), 0, std::sin(a)};
        b.vertex({n.x * r, -h, n.z * r}, n);
        b.vertex({n.x * r, h, n.z * r}, n);
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
        const uint32_t a = 2 * i;
        b.quad(a, a + 1, a + 3, a + 2);
    }
    // The caps get their own rim vertices because their normals point along y, while those of the
    // side point outwards.
    for (float side : {-1.f, 1.f}) {
        const uint32_t centre = b.vertex({0, side * h, 0}, {0, side, 0});
        for (int i = 0; i <= segments; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            b.vertex({std::cos(a) * r, side * h, std::sin(a) * r}, {0, side, 0});
        }
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            // The rim runs from +x towards +z, which is clockwise seen from above, so the top cap
            // takes its rim points in reverse to face up.
            if (side > 0)
                b.tri(centre, centre + i + 2, centre + i + 1);
            else
                b.tri(centre, centre + i + 1, centre + i + 2);
        }
    }
    return b.done();
}

// Latitude rings from the south pole up; with `capsule`, the equator is doubled and each half
// carries its cap side so the vertex shader can pull the halves apart into a capsule.
MeshRange sphere(MeshSet& s, int rings, int segments, bool capsule) {
    Builder b(s);
    std::vector<std::pair<float, float>> lats;  // (latitude, cap side)
    for (int j = 0; j <= rings; ++j) {
        const float lat = -kPi / 2 + kPi * static_cast<float>(j) / static_cast<float>(rings);
        // The doubled row lies on the equator only when rings is even, as with the 14 and 8 used
        // below; with 15 it would sit at -6 degrees.
        if (capsule && j == rings / 2) {
            lats.push_back({lat, -1});
            lats.push_back({lat, 1});
        } else {
            lats.push_back({lat, capsule ? (lat < 0 ? -1.f : 1.f) : 0.f});
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments) + 1;
    for (auto [lat, cap] : lats)
        for (int i = 0; i <= segments; ++i) {
            const float lon = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            const glm::vec3 n{std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon)};
            b.vertex(n * 0.5f, n, cap);
        }
    // Joins neighbouring rows into bands. In a capsule, the band between the two equator rows has
    // no height here; it becomes the straight side once the halves are pulled apart. At the poles
    // a whole row falls on one point, so one triangle of each quad there has practically no area.
    for (uint32_t j = 0; j + 1 < lats.size(); ++j)
        for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i) {
            const uint32_t a = j * row + i, c = (j + 1) * row + i;
            b.quad(a, c, c + 1, a + 1);
        }
    return b.done();
}

}  // namespace

MeshSet buildUnitMeshes() {
    MeshSet s;
    s.ranges[shapeIndex(Shape::Box)] = box(s);
    s.ranges[shapeIndex(Shape::Cylinder)] = cylinder(s, 28);
    s.ranges[shapeIndex(Shape::Sphere)] = sphere(s, 14, 24, false);
    s.ranges[shapeIndex(Shape::Plane)] = plane(s);
    s.ranges[shapeIndex(Shape::Capsule)] = sphere(s, 14, 20, true);
    s.ranges[shapeIndex(Shape::Wedge)] = wedge(s);
    // Copied once all the ranges are filled, so box, plane and wedge share their full mesh in both
    // sets. The three round shapes are then replaced by lighter ones, appended to the same lists.
    s.coarse = s.ranges;
    s.coarse[shapeIndex(Shape::Cylinder)] = cylinder(s, 14);
    s.coarse[shapeIndex(Shape::Sphere)] = sphere(s, 8, 14, false);
    s.coarse[shapeIndex(Shape::Capsule)] = sphere(s, 8, 12, true);
    return s;
}

}  // namespace cs::render
