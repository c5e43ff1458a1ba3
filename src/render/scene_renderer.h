#pragma once
// Draws the 3D scene as the engine holds it: every shown MeshRenderer with its material, lit
// by the Sun with a soft shadow map, under fog and a sky gradient, seen by the view camera
// (the shown, enabled camera with the highest depth). Needs a current GL 3.3 core context.
#include <array>
#include <glm/glm.hpp>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/engine.h"
#include "render/covered_slabs.h"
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

    // Clears the framebuffer of width x height pixels and draws the scene. hidden: window
    // pixels (x0, y0, x1, y1; y down) something opaque will cover; they are left unshaded.
    void draw(const Engine& e, int width, int height, const std::vector<glm::ivec4>& hidden = {});
    // draw() in two halves: what the frame will draw, found on the CPU without a GL call (so it
    // may run while the driver still draws the last frame), then the drawing.
    void prepare(const Engine& e, int width, int height);
    void draw(const std::vector<glm::ivec4>& hidden);

    struct Stats {
        int instances = 0;
        int shadowCasters = 0;
        int drawCalls = 0;
        long triangles = 0;     // both passes
        int culled = 0;         // shown meshes outside the view
        bool shadowRedrawn = false;        // the shadow map changed this frame
        bool staticShadowRedrawn = false;  // ... and its still part was drawn again
        int shadowMovers = 0;              // casters drawn over the still part
        long hiddenPixels = 0;             // left unshaded under what covers them
        int skyLeftOut = 0;                // window rows from the bottom the sky was not drawn over
        long coveredLeftOut = 0;           // window pixels of slabs on the ground not drawn under boxes
        long unshadowedSlabPixels = 0;     // window pixels (about) of slabs drawn without the lookup they would take
    };
    const Stats& stats() const { return stats_; }

    // Slabs on the ground are left out where opaque boxes standing on them cover every pixel
    // (the default); off, they are drawn whole, to compare with.
    void setLeaveOutCovered(bool on) { leaveOutCovered_ = on; }
    // Slabs are drawn without the shadow lookup in the window cells no caster's shadow can
    // reach (the default); off, they look the map up wherever they lie in its window.
    void setSkipUnshadowed(bool on) { skipUnshadowed_ = on; }

    // Texels across the shadow window round the view (120 m), and across the map that holds it:
    // the casters that stand still are drawn once over twice the window's width and kept, so
    // the window moves over them and only the movers are drawn again.
    static constexpr int kShadowMapSize = 1024;
    static constexpr int kShadowAtlasSize = 2 * kShadowMapSize;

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
        int program;  // a ProgramKind and ProgramFlags
        // A slab on the ground: the height of its top (else NaN), and the window rectangles it
        // is drawn in, leaving out what covers it (-1: drawn whole).
        float layer = std::numeric_limits<float>::quiet_NaN();
        int firstRect = 0;
        int rectCount = -1;
        float nearest = 0;  // the distance from the eye to its nearest instance
    };

    // Where the shadow window lies in the sun's view: a rotation, then whole texels across and
    // up (so edges don't shimmer as the camera moves) and a depth.
    struct ShadowPlace {
        glm::mat4 rotation{1};
        long x = 0, y = 0;
        float depth = 0;
    };
    ShadowPlace shadowPlace(const View& v, glm::vec3 sunDir) const;
    // The sun's clip space over `texels` texels about a place.
    static glm::mat4 shadowClip(const ShadowPlace& at, int texels);

    // What the frame draws: the instances inside the view in batches, and the casters into the
    // shadow map (the still ones only when they are drawn again). pixelsPerMetre: the
    // on-screen size of a metre at one metre from the eye.
    void gather(const Engine& e, const View& view, const glm::mat4& atlas, const glm::mat4& window,
                float pixelsPerMetre, bool redrawStill);
    void upload();
    void bindInstances(int first);
    // lit: with the lit shader that suits each batch (else whatever program is bound);
    // halves: the standing boxes in their two halves (those inHalves()).
    void drawBatches(const std::vector<Batch>& batches, bool lit, bool halves = false);
    static bool inHalves(const Batch& b);
    // Brings the shadow map up to this frame: the still casters drawn again when they changed
    // or the window left them, then the movers over them where they are now.
    void updateShadowMap(const glm::mat4& atlas);
    // The map's texels a caster's shadow can cover (x0, y0, x1, y1; GL's rows, from the bottom).
    static glm::ivec4 footprint(const Instance& inst, const glm::mat4& atlas);
    // How many window rows from the bottom the top face of one opaque box or plane covers from
    // edge to edge (0 if none): the sky cannot show there, so it is not drawn there.
    int coveredRows(const glm::mat4& viewProj, glm::vec3 eye, int width, int height) const;
    // The window rectangles each slab batch is drawn in, leaving out the cells the boxes in view
    // cover wholly; a batch that looks the map up is drawn without it in the cells no shadow
    // reaches (when `sun` is the sun's direction and there are casters).
    void leaveOutCovered(const View& view, int width, int height, const std::optional<glm::vec3>& sun);
    // The cells any caster's shadow can fall in on a slab between heights low and high.
    CellMask shadowedCells(const CoveredCells& cells, const glm::mat4& viewProj, glm::vec2 window, glm::vec3 sunDir,
                           float low, float high) const;

    // Builds of the lit shader: plain, striped, windowed, dashed; each pays only for its own.
    // The standing boxes (the blocks' windowed walls, most of the pixels that stand, the plain
    // and striped ones) are drawn in two halves: the faces the sun lights, and those turned
    // from it, which need no shadow lookup. What lies wholly outside the shadow window, where
    // shadows have faded out, is drawn by builds without the lookup, whole; what lies wholly
    // inside where they have not begun to fade, by builds without the fade. Faces small enough
    // that the fog's factor interpolated from their corners stays within a colour step of the
    // exact one take it per vertex.
    enum ProgramKind { kPlain, kStriped, kWindows, kDashes, kProgramCount };
    enum ProgramFlag {
        kSunlitHalf = 4,      // the faces the sun lights, with the lookup
        kTurnedAwayHalf = 8,  // the faces turned from it, without
        kUnshadowed = 12,     // whole, without the lookup
        kShadowMode = 12,     // the bits above; none: whole, with the lookup
        kInsideWindow = 16,   // the lookup without the fade
        kVertexFog = 32,
        kLitProgramCount = 64
    };
    // The build of the lit shader for a batch's program (a ProgramKind and flags), made on first use.
    const Program& litProgram(int program);
    Program sceneProgram_[kLitProgramCount];
    struct LitUniforms {
        glm::mat4 viewProj{1}, shadowUv{1};
        glm::vec3 sunDir{0}, sunColor{0}, skyColor{0}, eye{0}, fogColor{0};
        glm::vec2 shadowMiddle{0};  // the shadow window's middle in the map's texture coordinates
        float ambient = 0, fogDensity = 0;
        bool shadows = false;
    };
    LitUniforms litUniforms_;
    uint64_t litDraw_ = 0;                             // counts draw() calls
    std::array<uint64_t, kLitProgramCount> litSet_{};  // the draw() each build's uniforms were set in
    Program shadowProgram_;
    Program skyProgram_[2];  // the gradient; with the sun's glow
    Program hideProgram_;
    GLuint hideVao_ = 0, hideVbo_ = 0;
    std::vector<glm::vec2> hideCorners_;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, instanceVbo_ = 0;
    bool baseInstance_ = false;  // draws name their first instance (GL 4.2 or ARB_base_instance)

    // The sky's dome: its triangles sorted into those that can show the sun's glow and the rest.
    void buildSky();
    void sortSky(glm::vec3 toSun, float glowCos);
    static constexpr uint32_t kSkySegments = 16;
    GLuint skyVao_ = 0, skyVbo_ = 0, skyIbo_ = 0;
    std::vector<glm::vec4> skyTriangles_;  // each triangle's middle direction, cosine of its reach
    std::vector<uint32_t> skyCorners_;
    glm::vec3 skySun_{0};
    float skyGlowCos_ = -2;
    int skyPlainCount_ = 0, skyGlowCount_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;  // the map the lit pass reads: still casters and movers
    GLuint stillFbo_ = 0, stillTex_ = 0;    // the still casters alone
    std::size_t instanceCapacity_ = 0;
    // Shape index: 0..kShapeCount-1 the full meshes, kShapeCount.. the coarse ones.
    std::array<MeshRange, 2 * kShapeCount> ranges_{};

    std::vector<Instance> instances_;
    std::vector<Batch> opaque_, stillCasters_, movers_, transparent_;
    std::vector<SlabCover> covers_;      // the opaque upright boxes in view
    std::vector<glm::ivec4> slabRects_;  // the slab batches' window rectangles
    bool leaveOutCovered_ = true;
    bool skipUnshadowed_ = true;
    std::vector<glm::mat4> casterModels_;  // every caster in the shadow map

    // What the shadow map was drawn from. A caster is still while it draws as it did; the still
    // part is drawn again when one of its casters moves or goes, when the window nears its
    // edge, when the sun turns, or when enough movers have stood still to join it.
    struct Caster {
        glm::mat4 model;
        glm::vec4 shape;
        int mesh = 0;
        uint64_t seen = 0;     // the last frame it cast into the map
        uint64_t changed = 0;  // the last frame it drew differently (or appeared)
        bool moved = false;    // drew differently at least once since it appeared
        bool still = false;    // drawn in the still part
    };
    std::unordered_map<const void*, Caster> casterLog_;
    static constexpr uint64_t kSettleFrames = 120;  // a mover this long unchanged may join the still part
    static constexpr int kJoiningMovers = 8;        // ... and this many such make it worth drawing again
    uint64_t frame_ = 0;
    bool stillValid_ = false;
    bool redrawStill_ = false;  // this frame draws the still part again
    ShadowPlace stillPlace_;
    glm::vec3 stillSun_{0};
    // The movers last drawn over the still part, and the texels they covered.
    std::vector<Instance> drawnMovers_;
    std::vector<int> drawnMoverShapes_;
    std::vector<glm::ivec4> moverTexels_;
    Stats stats_;

    // What prepare() found for draw().
    struct Prepared {
        int width = 0, height = 0;
        std::optional<View> view;
        bool sun = false;
        glm::vec3 sunDir{0}, sunColor{0};
        float ambient = 0;
        ShadowPlace place;
        glm::mat4 shadow{1};
        int skyFrom = 0;  // the lowest window row the sky can show in
    };
    Prepared prepared_;
};

}  // namespace cs::render
