#pragma once
// The unit meshes every MeshRenderer shape is drawn from: centred on the origin, one unit across
// (a cylinder or capsule is one unit high and one across), outward faces wound counter-clockwise.
// Vertex position w is the capsule's cap side (-1 bottom, +1 top, 0 elsewhere): the vertex
// shader moves cap vertices so caps stay round however the capsule is stretched.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "engine/visual.h"

namespace cs::render {

struct MeshVertex {
    glm::vec4 position;
    glm::vec3 normal;
};

struct MeshRange {
    int32_t baseVertex = 0;
    int32_t firstIndex = 0;
    int32_t indexCount = 0;
};

inline constexpr int kShapeCount = 6;
inline int shapeIndex(Shape s) { return static_cast<int>(s); }

struct MeshSet {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::array<MeshRange, kShapeCount> ranges;
    // Fewer triangles for the round shapes, for what stands small on the screen and for the
    // shadow map (the same range as `ranges` for the shapes that have no curve).
    std::array<MeshRange, kShapeCount> coarse;
};

// All shapes in one vertex and one index list.
MeshSet buildUnitMeshes();

}  // namespace cs::render
