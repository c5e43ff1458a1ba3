#pragma once
// Draws the 3D scene as the engine holds it: every shown MeshRenderer with its material, lit
// by the Sun with a soft shadow map, under fog and a sky gradient, seen by the view camera
// (the shown, enabled camera with the highest depth). Needs a current GL 3.3 core context.
#include <array>
#include <glm/glm.hpp>
#include <optional>
#include <vector>

#include "engine/engine.h"
#include "render/gl.h"
#include "render/meshes.h"

namespace cs::render {

// The view the frame is drawn from, also used to place the shadow map.
struct View {
    glm::mat4 view{1};
    glm::mat4 projection{1};
    glm::vec3 eye{0};
    glm::vec3 forward{0, 0, 1};
    float farPlane = 600;
    Color sky = Color::rgb(0x9fc9ee);
};

// The camera the engine would show, or nothing when no camera is shown and enabled.
std::optional<View> findView(const Engine& e, float aspect);

class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // Clears the framebuffer of width x height pixels and draws the scene.
    void draw(const Engine& e, int width, int height);

    struct Stats {
        int instances = 0;
        int shadowCasters = 0;
        int drawCalls = 0;
        long triangles = 0;     // both passes
        int culled = 0;         // shown meshes outside the view
        bool shadowRedrawn = false;
    };
    const Stats& stats() const { return stats_; }

    static constexpr int kShadowMapSize = 1024;

private:
    struct Instance {
        glm::mat4 model;
        glm::vec4 normal0, normal1, normal2;  // inverse-transpose of the model's 3x3
        glm::vec4 color;
        glm::vec4 material;  // dash period, emissive, texture offset x, y
        glm::vec4 shape;     // size xyz, capsule cap radius in unit height (0: not a capsule)
    };
    struct Batch {
        int shape;
        int first;
        int count;
        int program;  // kPlain, kStriped, kWindows, kDashes
    };

    // What the frame draws: the instances inside the view (and those casting into the shadow
    // map) in batches. pixelsPerMetre: the on-screen size of a metre at one metre from the eye.
    void gather(const Engine& e, const View& view, const glm::mat4& shadow, float pixelsPerMetre);
    void upload();
    void bindInstances(int first);
    // lit: with the lit shader that suits each batch (else whatever program is bound).
    void drawBatches(const std::vector<Batch>& batches, bool lit);
    glm::mat4 shadowMatrix(const View& v, glm::vec3 sunDir) const;
    // Whether the shadow map already holds this frame's casters through this matrix; when not,
    // remembers them as drawn (the caller draws them).
    bool shadowMapCurrent(const glm::mat4& shadow);

    // Builds of the lit shader: plain, striped, windowed, dashed; each pays only for its own.
    enum ProgramKind { kPlain, kStriped, kWindows, kDashes, kProgramCount };
    Program sceneProgram_[kProgramCount];
    Program shadowProgram_;
    Program skyProgram_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, instanceVbo_ = 0, skyVao_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    std::size_t instanceCapacity_ = 0;
    // Shape index: 0..kShapeCount-1 the full meshes, kShapeCount.. the coarse ones.
    std::array<MeshRange, 2 * kShapeCount> ranges_{};

    std::vector<Instance> instances_;
    std::vector<Batch> opaque_, casters_, transparent_;
    // The shadow map holds these casters seen through this matrix; drawn again when they differ.
    std::vector<Instance> drawnCasters_;
    std::vector<int> drawnCasterShapes_;
    glm::mat4 drawnShadow_{0};
    bool shadowValid_ = false;
    Stats stats_;
};

}  // namespace cs::render
