#pragma once
// What the renderer draws of the 3D scene: meshes built from simple shapes with materials,
// cameras and the sun. State only.
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/ui.h"

namespace cs {

struct Material {
    std::string name;
    Color color;
    // Scrolled by scenery motion; the renderer offsets the material's stripe pattern by it.
    glm::vec2 textureOffset{0};
    bool striped = false;
    float emissive = 0;
    // A pattern drawn on the surface instead of modelled: rows of windows on the walls of a
    // block (floors 3.2 m high, a window every 3 m, none on the ground floor nor the roof), or
    // dashes along its long side, `patternPeriod` metres from dash to dash (lane lines, zebra
    // crossings).
    enum class Pattern { None, Windows, Dashes };
    Pattern pattern = Pattern::None;
    float patternPeriod = 6;
};
using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr makeMaterial(std::string name, Color c) {
    // A scene makes dozens: their room (with the count's) comes from the block pool.
    auto m = std::allocate_shared<Material>(blocks::Allocator<Material>{});
    m->name = std::move(name);
    m->color = c;
    return m;
}

enum class Shape { Box, Cylinder, Sphere, Plane, Capsule, Wedge };

class MeshRenderer : public Component {
public:
    MeshRenderer() = default;
    MeshRenderer(Shape s, glm::vec3 size, MaterialPtr m) : shape(s), size(size) { materials.push_back(std::move(m)); }
    Shape shape = Shape::Box;
    glm::vec3 size{1};     // full extents in local units (cylinder: x = diameter, y = height)
    glm::vec3 offset{0};   // local centre of the shape
    // The first one colours the mesh. Nearly always one: its room comes from the block pool.
    std::vector<MaterialPtr, blocks::Allocator<MaterialPtr>> materials;
    bool castShadows = true;
};

class Camera : public Component {
public:
    float fieldOfView = 60;  // vertical, degrees
    float nearPlane = 0.1f;
    float farPlane = 600;
    int depth = 0;  // the shown, enabled camera with the highest depth is the view
    Color clearColor = Color::rgb(0x9fc9ee);
};

class Sun : public Component {
public:
    glm::vec3 direction = glm::normalize(glm::vec3(-0.4f, -1.f, -0.3f));
    Color color{1, 0.97f, 0.9f, 1};
    float ambient = 0.35f;
};

}  // namespace cs
