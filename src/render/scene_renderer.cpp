#include "render/scene_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "render/walk.h"

namespace cs::render {

namespace {

constexpr float kShadowRadius = 60;  // metres from the window's middle to its edge
constexpr float kShadowDepth = 300;  // metres along the sun either side of the window's middle

constexpr char kSceneVsBody[] = R"(
layout(location = 0) in vec4 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 iModel;
layout(location = 6) in vec3 iN0;
layout(location = 7) in vec3 iN1;
layout(location = 8) in vec3 iN2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iMaterial;
layout(location = 11) in vec4 iShape;
uniform mat4 uViewProj;
// The shadow map's texture coordinates and depth (0..1) of a world point.
uniform mat4 uShadowUv;
uniform float uNormalOffset;
uniform vec3 uEye;
uniform float uFogDensity;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uAmbient;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uFogColor;
#ifdef VERTEX_FOG
#if defined(STRIPES)
out vec3 vFogAdd;  // the fog's share, added after the bands darken the light
#elif defined(WINDOWS)
out vec3 vGlass;   // the glass's colour under the fog, and what the fog adds through it
#endif
#else
out vec3 vFogRay;  // from the eye, in the fog's unit of distance
#endif
#ifdef STRIPES
// The band grid: two-metre bands across the long side (a checker on square ones), moved by the
// texture offset in band periods (x for the object's x, y for its z), scaled so that the band
// is the parity of floor(x) + floor(y). Linear on each face, so exact per vertex.
out vec2 vBands;
#endif
#ifdef DASHES
out float vDash;  // along the long side, in dash periods
#endif
// The light without the sun's shadow: lit = vBase + vSunTint * (vSun * visibility). Exact on flat faces,
// and the round shapes are smooth enough that per-vertex light looks the same; llvmpipe pays
// for the lighting at every pixel otherwise.
out vec3 vBase;
out float vSun;  // how much of the sun's light the face takes
flat out vec3 vSunTint;  // the same over a whole instance: not interpolated
flat out float vAlpha;
out vec3 vShadowPos;  // an orthographic map: no divide
#ifdef WINDOWS
// Window bays across the wall and floors up it: linear on each face, so exact per vertex.
out vec2 vBay;
#endif
void main() {
    vec3 p = aPos.xyz;
    vec3 n = aNormal;
    if (iShape.w > 0.0) {
        p.y = aPos.w * (0.5 - iShape.w) + p.y * 2.0 * iShape.w;
        n.y *= 0.5 / iShape.w;
    }
    vec4 world = iModel * vec4(p, 1.0);
    vec3 normal = normalize(mat3(iN0, iN1, iN2) * n);
    vec3 fogRay = (world.xyz - uEye) * uFogDensity;
#ifndef VERTEX_FOG
    vFogRay = fogRay;
#endif
    vec3 local = p * iShape.xyz;
    vec3 size = iShape.xyz;
    vAlpha = iColor.a;
#ifdef STRIPES
    {
        vec2 u = local.xz * 0.5 + iMaterial.zw;
        vec2 scale = abs(size.x - size.z) < 0.25 * max(size.x, size.z) ? vec2(1.0)
                     : size.x > size.z                                  ? vec2(2.0, 0.0)
                                                                        : vec2(0.0, 2.0);
        vBands = u * scale;
    }
#endif
#ifdef DASHES
    vDash = (size.x > size.z ? local.x : local.z) / iMaterial.x;
#endif
    // Only front faces are drawn (both lit passes cull the back), so the normal faces the eye.
    float diffuse = max(dot(normal, -uSunDir), 0.0);
#if defined(SUNLIT_FACES) || defined(TURNED_AWAY_FACES)
    // A flat face's corners share its normal, so they all keep or all drop the face: dropped,
    // it lies beyond the near plane and is clipped away.
#ifdef SUNLIT_FACES
    bool drop = diffuse <= 0.0;
#else
    bool drop = diffuse > 0.0;
#endif
    if (drop) {
        gl_Position = vec4(0.0, 0.0, -2.0, 1.0);
        return;
    }
#endif
    // Sky and ground bounce fill the shade so the sides away from the sun keep their colour.
    float fill = uAmbient + 0.3;
    vec3 ambient = mix(uGroundColor, uSkyColor, normal.y * 0.5 + 0.5) * fill;
    // Cheap occlusion: walls take less sky low down, most where they meet the ground.
    float walls = 1.0 - abs(normal.y);
    ambient *= 1.0 - walls * 0.4 * (1.0 - clamp(world.y / 6.0, 0.0, 1.0));
    vBase = iColor.rgb * (ambient + iMaterial.y);
    vSun = diffuse * (1.0 - fill * 0.7);
    vSunTint = iColor.rgb * uSunColor;
#if defined(TURNED_AWAY_FACES) || defined(UNSHADOWED)
    vBase += vSunTint * vSun;  // no shadow to take the sun's share away: added once per corner
#endif
#ifdef VERTEX_FOG
    {
        // lit * (1 - f) + fog * f with f = x / (1 + x), taken apart so that the pieces are
        // linear across the face: the light scaled by what the fog keeps, and its own share.
        float x = dot(fogRay, fogRay);
        float keep = 1.0 / (1.0 + x);
        vec3 fogAdd = uFogColor * (x * keep);
        vBase *= keep;
        vSun *= keep;
#if defined(STRIPES)
        vFogAdd = fogAdd;
#else
        vBase += fogAdd;
#ifdef WINDOWS
        vGlass = vec3(0.05, 0.07, 0.1) * keep + vec3(0.68, 0.62, 0.52) * fogAdd;
#endif
#endif
    }
#elif !defined(STRIPES) && !defined(WINDOWS)
    // Unpatterned, the fog mixes the light towards its colour as fog + (lit - fog) / (1 + x):
    // the light less the fog's colour is as linear across the face.
    vBase -= uFogColor;
#endif
    vShadowPos = (uShadowUv * vec4(world.xyz + normal * uNormalOffset, 1.0)).xyz;
#ifdef WINDOWS
    {
        vec3 h = iShape.xyz * 0.5;
        bool alongZ = abs(aNormal.x) > 0.5;
        float along = alongZ ? local.z + h.z : local.x + h.x;
        float width = alongZ ? iShape.z : iShape.x;
        float bays = max(floor(width / 3.0), 1.0);
        // Whole floors from the ground, the top one cut where the roof begins; a roof gets a
        // bay's edge everywhere, which is wall.
        vBay = abs(aNormal.y) > 0.5 ? vec2(0.0) : vec2(along / width * bays, (local.y + h.y) / 3.2);
    }
#endif
    gl_Position = uViewProj * world;
}
)";

constexpr char kSceneFsBody[] = R"(
#ifdef VERTEX_FOG
#if defined(STRIPES)
in vec3 vFogAdd;
#elif defined(WINDOWS)
in vec3 vGlass;
#endif
#else
in vec3 vFogRay;
#endif
#ifdef STRIPES
in vec2 vBands;
#endif
#ifdef DASHES
in float vDash;
#endif
in vec3 vBase;
in float vSun;
flat in vec3 vSunTint;
flat in float vAlpha;
in vec3 vShadowPos;
#ifdef WINDOWS
in vec2 vBay;
#endif
uniform vec3 uFogColor;
uniform sampler2DShadow uShadowMap;
uniform float uTexel;
// The shadow window round the view inside the map (texture coordinates of its middle); shadows
// fade out over its last twelfth: the fade is uShadowFadeAt - uShadowFade * the distance from
// the middle along x or y, whichever is greater (uShadowFade: 12 over the window's width).
uniform vec2 uShadowMiddle;
uniform float uShadowFade;
uniform float uShadowFadeAt;
out vec4 fragColor;

float sunVisibility() {
    vec3 p = vShadowPos;
    // Two bilinear compares half a texel either side: eight depth tests for a soft edge.
    float s = texture(uShadowMap, vec3(p.xy + vec2(-0.5, -0.25) * uTexel, p.z));
    s += texture(uShadowMap, vec3(p.xy + vec2(0.5, 0.25) * uTexel, p.z));
#ifdef INSIDE_WINDOW
    return s * 0.5;  // where the fade is 1 and the map's depth range holds every point
#else
    vec2 off = abs(p.xy - uShadowMiddle);
    float fade = clamp(uShadowFadeAt - uShadowFade * max(off.x, off.y), 0.0, 1.0);
    return p.z >= 1.0 ? 1.0 : mix(1.0, s * 0.5, fade);
#endif
}

void main() {
    // Kept lean: llvmpipe pays for every instruction of this shader at every pixel.
#if defined(TURNED_AWAY_FACES)
    vec3 lit = vBase;  // no sun reaches these faces: nothing for a shadow to take away
#elif defined(UNSHADOWED)
    vec3 lit = vBase;  // beyond the shadow window, where sunVisibility() fades to 1 exactly
#else
    float vis = sunVisibility();  // without shadows, every batch takes a build without it
    vec3 lit = vBase + vSunTint * (vSun * vis);
#endif
#ifdef STRIPES
    {
        // The light is linear in the albedo, so darkening the light darkens the band.
        float band = mod(floor(vBands.x) + floor(vBands.y), 2.0);
        lit *= 1.0 - 0.12 * band;
#ifdef VERTEX_FOG
        lit += vFogAdd;
#endif
    }
#endif
#ifdef WINDOWS
    {
        // Dark glass with a cool sky sheen in the middle of each bay and floor.
        vec2 d = abs(fract(vBay) - vec2(0.5, 0.54)) * vec2(1.0 / 0.28, 1.0 / 0.24);
        float glass = step(max(d.x, d.y), 1.0);
#ifdef VERTEX_FOG
        // The same as below with the fog's share in the light already: the glass takes
        // 0.68, 0.62, 0.52 of the light away, fog and all, and gives the fog's part back.
        lit += glass * (vGlass - vec3(0.68, 0.62, 0.52) * lit);
#else
        lit = lit * (1.0 - glass * vec3(0.68, 0.62, 0.52)) + glass * vec3(0.05, 0.07, 0.1);
#endif
    }
#endif

#ifdef DASHES
    {
        if (fract(vDash) > 0.5) discard;
    }
#endif
#ifndef VERTEX_FOG
    float x = dot(vFogRay, vFogRay);
#if defined(STRIPES) || defined(WINDOWS)
    lit = mix(lit, uFogColor, x / (1.0 + x));
#else
    lit = uFogColor + lit * (1.0 / (1.0 + x));  // lit less the fog's colour, as vBase is
#endif
#endif
    fragColor = vec4(lit, vAlpha);
}
)";

constexpr char kShadowVs[] = R"(#version 330 core
layout(location = 0) in vec4 aPos;
layout(location = 2) in mat4 iModel;
layout(location = 11) in vec4 iShape;
uniform mat4 uShadow;
void main() {
    vec3 p = aPos.xyz;
    if (iShape.w > 0.0) p.y = aPos.w * (0.5 - iShape.w) + p.y * 2.0 * iShape.w;
    gl_Position = uShadow * iModel * vec4(p, 1.0);
}
)";

constexpr char kShadowFs[] = R"(#version 330 core
void main() {}
)";

// The pixels something opaque will cover, at the near plane: nothing behind passes the depth
// test there, so nothing is shaded for them.
constexpr char kHideVs[] = R"(#version 330 core
layout(location = 0) in vec2 aPos;
void main() { gl_Position = vec4(aPos, -1.0, 1.0); }
)";

// The sky is a coarse dome of directions about the eye, on the far plane: its triangles say
// where the sun's glow can show, and only those near the sun work it out. The point on a
// triangle's plane is along the pixel's ray, so the gradient (the ray's height alone) is exact.
constexpr char kSkyVsBody[] = R"(
layout(location = 0) in vec3 aDir;
uniform mat4 uViewProj;
out vec3 vRay;
void main() {
    vRay = aDir;
    // A direction (w 0) is not moved by the eye's position; depth on the far plane, so the sky
    // is drawn only where nothing else is.
    gl_Position = (uViewProj * vec4(aDir, 0.0)).xyww;
}
)";

constexpr char kSkyFsBody[] = R"(
in vec3 vRay;
uniform vec3 uHorizon;
uniform vec3 uToZenith;  // zenith - horizon
uniform vec3 uToGround;  // ground - horizon
#ifdef GLOW
uniform vec3 uSunDir;
uniform vec3 uSunColor;
#endif
out vec4 fragColor;
void main() {
    float inv = inversesqrt(dot(vRay, vRay));
    float y = vRay.y * inv;
    // Above the horizon towards the zenith, below it towards the ground: one of the two is 0.
    vec3 c = uHorizon + uToZenith * smoothstep(0.0, 0.55, y) + uToGround * smoothstep(0.0, 0.25, -y);
#ifdef GLOW
    float s = max(dot(vRay * inv, -uSunDir), 0.0);
    // s^600 and s^12 by squaring: pow costs llvmpipe an exp and a log at every pixel.
    float s2 = s * s, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s32 = s16 * s16, s64 = s32 * s32;
    float s128 = s64 * s64, s256 = s128 * s128, s512 = s256 * s256;
    c += uSunColor * (s512 * s64 * s16 * s8 * 0.9 + s8 * s4 * 0.18);
#endif
    fragColor = vec4(c, 1.0);
}
)";

std::string skyShader(const char* body, bool glow) {
    return std::string("#version 330 core\n") + (glow ? "#define GLOW\n" : "") + body;
}

// The dome's rings, by height: few and large, since each triangle's edges cost the rasterizer
// the blocks on both sides of them.
std::vector<float> skyRings() {
    std::vector<float> y;
    for (float degrees : {-90.f, -40.f, -10.f, 10.f, 30.f, 50.f, 70.f, 90.f})
        y.push_back(std::sin(glm::radians(degrees)));
    return y;
}

glm::vec3 rgb(const Color& c) { return {c.r, c.g, c.b}; }

// Patterned materials and the faces that need no shadow lookup get their own builds of the lit
// shader so the others don't run what they need: `defines` are names split by spaces.
Program makeLitProgram(const std::string& defines) {
    std::string head = "#version 330 core\n";
    for (std::size_t at = 0; at < defines.size();) {
        const std::size_t end = std::min(defines.find(' ', at), defines.size());
        if (end > at) head += "#define " + defines.substr(at, end - at) + "\n";
        at = end + 1;
    }
    return Program((head + kSceneVsBody).c_str(), (head + kSceneFsBody).c_str());
}

}  // namespace

std::optional<View> findView(const Engine& e, float aspect) {
    const Camera* best = nullptr;
    glm::mat4 bestWorld{1};
    walkShown(e.world(), [&](const Object& o, const glm::mat4& world) {
        if (const Camera* c = o.get<Camera>(); c && c->enabled() && (!best || c->depth > best->depth)) {
            best = c;
            bestWorld = world;
        }
    });
    if (!best) return std::nullopt;
    View v;
    v.eye = glm::vec3(bestWorld[3]);
    const glm::vec3 right = glm::normalize(glm::vec3(bestWorld[0]));
    const glm::vec3 up = glm::normalize(glm::vec3(bestWorld[1]));
    v.forward = glm::normalize(glm::vec3(bestWorld[2]));
    // The engine's right, up and forward are +x, +y, +z of the object; the GL eye looks down -z
    // with +x to the right, so the view mirrors forward (and triangles wind the other way).
    glm::mat4 view(1);
    for (int i = 0; i < 3; ++i) {
        view[i][0] = right[i];
        view[i][1] = up[i];
        view[i][2] = -v.forward[i];
    }
    view[3] = glm::vec4(-glm::dot(right, v.eye), -glm::dot(up, v.eye), glm::dot(v.forward, v.eye), 1);
    v.view = view;
    v.farPlane = best->farPlane;
    v.projection = glm::perspective(glm::radians(best->fieldOfView), aspect, best->nearPlane, best->farPlane);
    v.sky = best->clearColor;
    return v;
}

SceneRenderer::SceneRenderer()
    : shadowProgram_(kShadowVs, kShadowFs),
      skyProgram_{Program(skyShader(kSkyVsBody, false).c_str(), skyShader(kSkyFsBody, false).c_str()),
                  Program(skyShader(kSkyVsBody, true).c_str(), skyShader(kSkyFsBody, true).c_str())},
      hideProgram_(kHideVs, kShadowFs) {
    makePointArray(hideVao_, hideVbo_);

    const MeshSet meshes = buildUnitMeshes();
    std::copy(meshes.ranges.begin(), meshes.ranges.end(), ranges_.begin());
    std::copy(meshes.coarse.begin(), meshes.coarse.end(), ranges_.begin() + kShapeCount);

    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glGenBuffers(1, &instanceVbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshes.vertices.size() * sizeof(MeshVertex)),
                 meshes.vertices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(meshes.indices.size() * sizeof(uint32_t)),
                 meshes.indices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    for (GLuint loc = 2; loc <= 11; ++loc) {
        glEnableVertexAttribArray(loc);
        glVertexAttribDivisor(loc, 1);
    }
    // With a base instance per draw the instance attributes point at the buffer's start once;
    // else each batch points them at its own first instance.
    baseInstance_ = epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance");
    if (baseInstance_) bindInstances(0);
    glBindVertexArray(0);
    buildSky();

    // Both maps hold 16-bit depth: 9 mm steps over the sun's 600 m, finer than the lookup's bias
    // needs, at half the memory of 24-bit depth (which software GL keeps in 32 bits).
    glGenTextures(1, &stillTex_);
    glBindTexture(GL_TEXTURE_2D, stillTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowAtlasSize, kShadowAtlasSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glGenFramebuffers(1, &stillFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, stillFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, stillTex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);

    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowAtlasSize, kShadowAtlasSize, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_SHORT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Repeat, not clamp: on a power-of-two map it is a mask per texel instead of two compares.
    // Every lookup that counts lies inside the window, well within the map; beyond the
    // window's edge the fade leaves nothing of what was read.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

SceneRenderer::~SceneRenderer() {
    GLuint fbos[] = {shadowFbo_, stillFbo_};
    glDeleteFramebuffers(2, fbos);
    GLuint textures[] = {shadowTex_, stillTex_};
    glDeleteTextures(2, textures);
    GLuint buffers[] = {vbo_, ibo_, instanceVbo_, hideVbo_, skyVbo_, skyIbo_};
    glDeleteBuffers(6, buffers);
    GLuint vaos[] = {vao_, skyVao_, hideVao_};
    glDeleteVertexArrays(3, vaos);
}

void SceneRenderer::buildSky() {
    std::vector<glm::vec3> dirs;
    std::vector<std::array<uint32_t, 3>> tris;
    std::size_t last = 0, lastCount = 0;
    for (float y : skyRings()) {
        const std::size_t first = dirs.size();
        const float r = std::sqrt(std::max(0.f, 1 - y * y));
        const int n = r > 0 ? kSkySegments : 1;  // a pole is one corner
        for (int k = 0; k < n; ++k) {
            const double a = 2 * M_PI * k / kSkySegments;
            dirs.emplace_back(static_cast<float>(r * std::cos(a)), y, static_cast<float>(r * std::sin(a)));
        }
        if (first > 0)
            for (uint32_t k = 0; k < kSkySegments; ++k) {
                auto below = [&](uint32_t i) { return static_cast<uint32_t>(last + (lastCount == 1 ? 0 : i % kSkySegments)); };
                auto above = [&](uint32_t i) { return static_cast<uint32_t>(first + (n == 1 ? 0 : i % kSkySegments)); };
                if (lastCount > 1) tris.push_back({below(k), below(k + 1), above(k + 1)});
                if (n > 1) tris.push_back({below(k), above(k + 1), above(k)});
            }
        last = first;
        lastCount = static_cast<std::size_t>(n);
    }
    skyTriangles_.clear();
    skyCorners_.clear();
    for (const auto& t : tris) {
        const glm::vec3 c = glm::normalize(dirs[t[0]] + dirs[t[1]] + dirs[t[2]]);
        float reach = 1;  // the cosine of the widest angle from the middle to a corner
        for (uint32_t i : t) reach = std::min(reach, glm::dot(c, dirs[i]));
        skyTriangles_.emplace_back(c, reach);
        skyCorners_.insert(skyCorners_.end(), t.begin(), t.end());
    }
    glGenVertexArrays(1, &skyVao_);
    glGenBuffers(1, &skyVbo_);
    glGenBuffers(1, &skyIbo_);
    glBindVertexArray(skyVao_);
    glBindBuffer(GL_ARRAY_BUFFER, skyVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dirs.size() * sizeof(glm::vec3)), dirs.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(glm::vec3), nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, skyIbo_);
    glBindVertexArray(0);
    skyGlowCos_ = -2;  // sorted on the first frame
}

void SceneRenderer::sortSky(glm::vec3 toSun, float glowCos) {
    if (toSun == skySun_ && glowCos == skyGlowCos_) return;
    skySun_ = toSun;
    skyGlowCos_ = glowCos;
    // A triangle can show the glow if some direction in it lies within the glow's angle of the
    // sun: its middle's angle to the sun less its corners' widest angle from the middle.
    const float glow = std::acos(std::clamp(glowCos, -1.f, 1.f));
    std::vector<uint32_t> plain, near;
    for (std::size_t i = 0; i < skyTriangles_.size(); ++i) {
        const glm::vec4& t = skyTriangles_[i];
        const float from = std::acos(std::clamp(glm::dot(glm::vec3(t), toSun), -1.f, 1.f));
        const float reach = std::acos(std::clamp(t.w, -1.f, 1.f));
        std::vector<uint32_t>& to = glowCos < 1 && from - reach < glow ? near : plain;
        to.insert(to.end(), skyCorners_.begin() + static_cast<long>(3 * i), skyCorners_.begin() + static_cast<long>(3 * i + 3));
    }
    skyPlainCount_ = static_cast<int>(plain.size());
    skyGlowCount_ = static_cast<int>(near.size());
    plain.insert(plain.end(), near.begin(), near.end());
    glBindVertexArray(skyVao_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(plain.size() * sizeof(uint32_t)), plain.data(),
                 GL_STATIC_DRAW);
}

namespace {

// The six planes of a clip volume (x, y, z between -w and w), pointing inwards.
std::array<glm::vec4, 6> clipPlanes(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    std::array<glm::vec4, 6> p{t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (glm::vec4& q : p) q /= glm::length(glm::vec3(q));
    return p;
}

bool outside(const std::array<glm::vec4, 6>& planes, const glm::vec3& centre, float radius) {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return true;
    return false;
}

// The rectangles (x0, y0, x1, y1) with every overlapping pair replaced by the box round both,
// so what several casters' footprints share (a truck's parts) is covered once; empty ones go.
std::vector<glm::ivec4> mergeOverlaps(std::vector<glm::ivec4> rects) {
    rects.erase(std::remove_if(rects.begin(), rects.end(), [](const glm::ivec4& r) { return r.z <= r.x || r.w <= r.y; }),
                rects.end());
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const glm::ivec4 &a = rects[i], &b = rects[j];
                if (a.x >= b.z || b.x >= a.z || a.y >= b.w || b.y >= a.w) continue;
                rects[i] = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.z, b.z), std::max(a.w, b.w)};
                rects.erase(rects.begin() + static_cast<long>(j));
                merged = true;
                break;
            }
    }
    return rects;
}

bool round(Shape s) { return s == Shape::Sphere || s == Shape::Capsule || s == Shape::Cylinder; }

float fogDensityOf(const View& v) { return 1.f / std::max(60.f, v.farPlane * 0.6f); }

// The radius of a sphere round each of an instance's triangles. The fog's factor x / (1 + x) of
// x = |density * (p - eye)|^2 bends by at most 2 density^2 per square metre in any direction,
// so interpolated from the corners it is off by at most (density * span)^2 inside: under one
// colour step at this bound.
constexpr float kVertexFogSpan = 0.0626f;  // sqrt(1 / 255)
float fogSpan(const glm::mat4& m, Shape shape) {
    glm::vec3 axes(glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2])));
    if (shape == Shape::Plane) axes.y = 0;
    if (shape == Shape::Box || shape == Shape::Plane) {
        // Each triangle is half of one face: the two longest sides make the widest.
        const float shortest = std::min({axes.x, axes.y, axes.z});
        return 0.5f * std::sqrt(glm::dot(axes, axes) - shortest * shortest);
    }
    return 0.5f * glm::length(axes);  // inside the box round the mesh
}

// A polygon with room for a quad cut by two planes, kept on the stack: the sky's rows are
// found every frame. A cut keeps each corner and adds at most one crossing after it, so even
// where rounding finds more crossings than a convex shape has, two cuts stay within sixteen.
template <typename V>
struct SmallPolygon {
    std::array<V, 16> corner{};
    std::size_t size = 0;
    void push(const V& v) { corner[size++] = v; }
    const V& operator[](std::size_t i) const { return corner[i]; }
};

// A convex polygon in clip space cut to the part in front of the far plane and behind the near
// one, both moved in a little so that the depth of what is left stays clear of either.
SmallPolygon<glm::vec4> clipDepth(SmallPolygon<glm::vec4> poly) {
    constexpr float kInset = 1 - 2e-4f;
    for (float side : {1.f, -1.f}) {
        SmallPolygon<glm::vec4> out;
        auto dist = [&](const glm::vec4& c) { return c.w * kInset - side * c.z; };
        for (std::size_t i = 0; i < poly.size; ++i) {
            const glm::vec4 &a = poly[i], &b = poly[(i + 1) % poly.size];
            const float da = dist(a), db = dist(b);
            if (da >= 0) out.push(a);
            if ((da >= 0) != (db >= 0)) out.push(a + (b - a) * (da / (da - db)));
        }
        poly = out;
    }
    return poly;
}

// The rows [0, n) of a width x height window (GL's, from the bottom) that lie wholly inside a
// convex polygon given in window coordinates, `margin` pixels clear of its edges.
int rowsInside(const SmallPolygon<glm::vec2>& poly, float width, float height, float margin) {
    if (poly.size < 3) return 0;
    float area = 0;
    for (std::size_t i = 0; i < poly.size; ++i) {
        const glm::vec2 &a = poly[i], &b = poly[(i + 1) % poly.size];
        area += a.x * b.y - b.x * a.y;
    }
    const float turn = area > 0 ? 1.f : -1.f;  // inside is to the left of each edge when positive
    float rows = height;
    for (std::size_t i = 0; i < poly.size; ++i) {
        const glm::vec2 a = poly[i], e = poly[(i + 1) % poly.size] - a;
        const float len = glm::length(e);
        if (len < 1e-6f) continue;
        // Distance inside the edge of (x, y): base(x) + slope * y.
        const float slope = turn * e.x / len;
        for (float x : {0.f, width}) {
            const float base = turn * (e.x * (0 - a.y) - e.y * (x - a.x)) / len;
            if (base < margin) return 0;  // a bottom corner lies outside
            if (slope < 0) rows = std::min(rows, (base - margin) / -slope);
        }
    }
    return std::max(0, static_cast<int>(std::floor(rows)));
}

}  // namespace

void SceneRenderer::gather(const Engine& e, const View& view, const glm::mat4& atlas, const glm::mat4& window,
                           float pixelsPerMetre, bool redrawStill) {
    struct Entry {
        Instance inst;
        const void* key;
        int shape;
        bool caster;    // inside the shadow map
        bool inWindow;  // inside the shadow window round the view
        bool still;
        bool transparent;
        bool flat;
        int program;
        bool shadowed;  // reaches into the shadow window
        bool inView;
        bool small;
        float distance;
        float top;
        bool slab;   // opaque and flat on the ground, wide enough to be left out under covers
        bool cover;  // an opaque upright box along the world's axes
        SlabCover box;
    };
    static thread_local std::vector<Entry> entries;
    entries.clear();
    const auto viewPlanes = clipPlanes(view.projection * view.view);
    const auto atlasPlanes = clipPlanes(atlas);
    const auto windowPlanes = clipPlanes(window);
    // The window's four sides across the sun, without its near and far ends.
    const std::array<glm::vec4, 4> windowSides{windowPlanes[0], windowPlanes[1], windowPlanes[2], windowPlanes[3]};
    auto outsideSides = [&](const glm::vec3& centre, float radius) {
        for (const glm::vec4& p : windowSides)
            if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return true;
        return false;
    };
    // Wholly within the window's depth and the part of it shadows have not begun to fade in
    // (a twelfth of its width in from each side).
    auto insideUnfaded = [&](const glm::vec3& centre, float radius) {
        for (int i = 0; i < 6; ++i) {
            const glm::vec4& p = windowPlanes[static_cast<std::size_t>(i)];
            const float inset = i < 4 ? 2 * kShadowRadius / 12 : 0.f;
            if (glm::dot(glm::vec3(p), centre) + p.w < radius + inset) return false;
        }
        return true;
    };
    const float fogDensity = fogDensityOf(view);
    stats_ = {};
    walkShown(e.world(), [&](const Object& o, const glm::mat4& world) {
        for (const auto& c : o.components()) {
            const auto* mr = dynamic_cast<const MeshRenderer*>(c.get());
            if (!mr || !mr->enabled()) continue;
            const Material* mat = mr->materials.empty() ? nullptr : mr->materials.front().get();
            const Color col = mat ? mat->color : Color{1, 0, 1, 1};
            if (col.a <= 0.001f) continue;
            const glm::vec3 size = glm::max(glm::abs(mr->size), glm::vec3(1e-4f));
            Entry en;
            en.inst.model = glm::scale(glm::translate(world, mr->offset), size);
            const glm::mat4& m = en.inst.model;
            // Every unit mesh lies within the unit cube about its origin.
            const glm::vec3 centre(m[3]);
            const float radius =
                0.5f * (glm::length(glm::vec3(m[0])) + glm::length(glm::vec3(m[1])) + glm::length(glm::vec3(m[2])));
            en.inView = !outside(viewPlanes, centre, radius);
            en.transparent = col.a < 0.99f;
            // What lies on the ground (the ground itself, roads, pavements, yard floors: thin
            // slabs, or anything whose top is at most a kerb's height) casts no shadow worth a
            // pixel of the shadow map, and is drawn after what stands on it.
            // (A plane has no thickness whatever its y size.)
            const float height =
                std::fabs(m[0].y) + (mr->shape == Shape::Plane ? 0.f : std::fabs(m[1].y)) + std::fabs(m[2].y);
            en.top = m[3].y + height * 0.5f;
            en.flat = height <= 0.15f || en.top <= 0.3f;
            en.caster = mr->castShadows && !en.transparent && !en.flat && !outside(atlasPlanes, centre, radius);
            en.inWindow = en.caster && !outside(windowPlanes, centre, radius);
            en.key = mr;
            en.still = false;
            if (!en.inView && !en.caster) {
                ++stats_.culled;
                continue;
            }
            stats_.culled += !en.inView;
            const glm::mat3 nm = glm::inverseTranspose(glm::mat3(en.inst.model));
            en.inst.normal0 = glm::vec4(nm[0], 0);
            en.inst.normal1 = glm::vec4(nm[1], 0);
            en.inst.normal2 = glm::vec4(nm[2], 0);
            en.inst.color = {col.r, col.g, col.b, col.a};
            en.inst.material =
                mat ? glm::vec4(std::max(mat->patternPeriod, 0.05f), mat->emissive, mat->textureOffset.x,
                                mat->textureOffset.y)
                    : glm::vec4(0);
            const float capsule = mr->shape == Shape::Capsule ? std::min(0.5f, 0.5f * size.x / size.y) : 0.f;
            en.inst.shape = glm::vec4(size, capsule);
            en.shape = shapeIndex(mr->shape);
            en.program = !mat                                         ? kPlain
                         : mat->pattern == Material::Pattern::Windows ? kWindows
                         : mat->pattern == Material::Pattern::Dashes  ? kDashes
                         : mat->striped                               ? kStriped
                                                                      : kPlain;
            // A metre of margin over the lookup's normal offset and filter width.
            en.shadowed = !outsideSides(centre, radius + 1.f);
            if (!en.shadowed)
                en.program |= kUnshadowed;
            else if (insideUnfaded(centre, radius + 1.f))
                en.program |= kInsideWindow;
            if (fogSpan(m, mr->shape) * fogDensity <= kVertexFogSpan) en.program |= kVertexFog;
            en.distance = glm::length(centre - view.eye);
            {
                const glm::vec3 ax(m[0]), ay(m[1]), az(m[2]);
                // Lying on the ground and wide both ways: a pavement, a road, the ground.
                en.slab = en.flat && !en.transparent && en.top <= 0.3f &&
                          std::min(glm::length(glm::vec2(ax.x, ax.z)), glm::length(glm::vec2(az.x, az.z))) >= 4.f;
                // A slab is drawn whole, not in halves, and with the fade: the builds without it
                // would be kept for the slabs alone.
                if (en.slab) en.program &= ~kInsideWindow;
                const float eps = 1e-5f * radius;
                const bool upright = std::fabs(ay.x) < eps && std::fabs(ay.z) < eps && std::fabs(ax.y) < eps &&
                                     std::fabs(az.y) < eps;
                const bool alongAxes = (std::fabs(ax.z) < eps && std::fabs(az.x) < eps) ||
                                       (std::fabs(ax.x) < eps && std::fabs(az.z) < eps);
                en.cover = !en.transparent && mr->shape == Shape::Box && en.program % kProgramCount != kDashes && upright &&
                           alongAxes;
                if (en.cover) {
                    // The footprint inside what a turn by a hair off the axes would cover.
                    const glm::vec2 half(
                        0.5f * (std::max(std::fabs(ax.x), std::fabs(az.x)) - std::min(std::fabs(ax.x), std::fabs(az.x))),
                        0.5f * (std::max(std::fabs(ax.z), std::fabs(az.z)) - std::min(std::fabs(ax.z), std::fabs(az.z))));
                    const float halfHeight = 0.5f * std::fabs(ay.y);
                    en.box = {glm::vec2(centre.x, centre.z) - half, glm::vec2(centre.x, centre.z) + half,
                              centre.y - halfHeight, centre.y + halfHeight};
                }
            }
            // Round shapes under about 30 pixels across their radius show no facets on the
            // coarse mesh either.
            en.small = round(mr->shape) && radius * pixelsPerMetre < 30.f * std::max(en.distance, 1e-3f);
            entries.push_back(en);
        }
    });
    // Opaque first, front to back so hidden pixels fail the depth test before shading; the
    // slabs on the ground after everything standing on them, the highest first (road over
    // grass). Within that, grouped into batches of one shape and one shader.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        if (a.transparent != b.transparent) return !a.transparent;
        if (a.transparent) return a.distance > b.distance;
        if (a.flat != b.flat) return !a.flat;
        if (a.flat && a.top != b.top) return a.top > b.top;
        if (a.program != b.program) return a.program < b.program;
        if (a.shape != b.shape) return a.shape < b.shape;
        if (a.small != b.small) return a.small < b.small;
        return a.distance < b.distance;
    });

    // Which casters stand still, and whether the still part of the map must be drawn again.
    ++frame_;
    bool stillBroken = false;
    int settled = 0;
    for (Entry& en : entries) {
        if (!en.caster) continue;
        auto [it, fresh] = casterLog_.try_emplace(en.key);
        Caster& c = it->second;
        const bool same = !fresh && c.seen + 1 == frame_ && c.mesh == en.shape && c.model == en.inst.model &&
                          c.shape == en.inst.shape;
        if (!same) {
            c.moved = !fresh;
            c.changed = frame_;
            c.model = en.inst.model;
            c.shape = en.inst.shape;
            c.mesh = en.shape;
            stillBroken |= c.still;
            c.still = false;
        }
        c.seen = frame_;
        if (!c.still && frame_ - c.changed >= kSettleFrames) ++settled;
    }
    // A caster gone from the map is forgotten: if it comes back, it comes back as new.
    for (auto it = casterLog_.begin(); it != casterLog_.end();) {
        if (it->second.seen == frame_) {
            ++it;
            continue;
        }
        stillBroken |= it->second.still;
        it = casterLog_.erase(it);
    }
    redrawStill_ = redrawStill || stillBroken || settled >= kJoiningMovers;
    for (Entry& en : entries) {
        if (!en.caster) continue;
        Caster& c = casterLog_.at(en.key);
        // Drawn again, the still part takes every caster that has never moved and every mover
        // that has stood still long enough.
        if (redrawStill_) c.still = !c.moved || frame_ - c.changed >= kSettleFrames;
        en.still = c.still;
    }

    instances_.clear();
    opaque_.clear();
    covers_.clear();
    stillCasters_.clear();
    movers_.clear();
    transparent_.clear();
    // The view's batches first, then the shadow map's (always the coarse meshes: a texel of
    // the map is larger than their facets).
    auto drawnShape = [](const Entry& en) { return en.shape + (en.small ? kShapeCount : 0); };
    std::size_t standing = 0;  // the opaque batches that stand come first
    for (const Entry& en : entries) {
        if (!en.inView) continue;
        Batch b{drawnShape(en), static_cast<int>(instances_.size()), 1,
                en.program, en.slab ? en.top : std::numeric_limits<float>::quiet_NaN()};
        b.nearest = en.distance;
        instances_.push_back(en.inst);
        if (en.cover) covers_.push_back(en.box);
        std::vector<Batch>& list = en.transparent ? transparent_ : opaque_;
        // Opaque neighbours of one shape and shader share a draw (slabs only those at one
        // height, which are left out under the same covers); transparent ones keep their
        // back-to-front order, so they join only the batch right before them.
        auto sameLayer = [](float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); };
        if (!list.empty() && list.back().shape == b.shape && list.back().program == b.program &&
            sameLayer(list.back().layer, b.layer) && list.back().first + list.back().count == b.first)
            ++list.back().count;
        else
            list.push_back(b);
        if (!en.transparent && !en.flat) standing = opaque_.size();
    }
    // Across batches too, what stands is drawn nearest first: a batch's nearest instance leads
    // it (within one, they go front to back), so far walls are not shaded where near ones
    // stand in front of them.
    std::stable_sort(opaque_.begin(), opaque_.begin() + static_cast<long>(standing),
                     [](const Batch& a, const Batch& b) { return a.nearest < b.nearest; });
    auto addCaster = [this](std::vector<Batch>& list, const Entry& en) {
        const Batch b{en.shape + kShapeCount, static_cast<int>(instances_.size()), 1, kPlain};
        instances_.push_back(en.inst);
        if (!list.empty() && list.back().shape == b.shape && list.back().first + list.back().count == b.first)
            ++list.back().count;
        else
            list.push_back(b);
    };
    // The still casters only when the still part is drawn again; the movers inside the window.
    if (redrawStill_)
        for (const Entry& en : entries)
            if (en.caster && en.still) addCaster(stillCasters_, en);
    casterModels_.clear();
    for (const Entry& en : entries) {
        if (!en.caster) continue;
        ++stats_.shadowCasters;
        casterModels_.push_back(en.inst.model);
        if (!en.still && en.inWindow) addCaster(movers_, en);
    }
    stats_.instances = static_cast<int>(entries.size());
}

int SceneRenderer::coveredRows(const glm::mat4& viewProj, glm::vec3 eye, int width, int height) const {
    int best = 0;
    for (const Batch& b : opaque_) {
        const int shape = b.shape % kShapeCount;
        // Dashes are cut out of their box: only whole faces cover.
        if (b.program % kProgramCount == kDashes || (shape != shapeIndex(Shape::Box) && shape != shapeIndex(Shape::Plane))) continue;
        const float top = shape == shapeIndex(Shape::Box) ? 0.5f : 0.f;
        for (int i = b.first; i < b.first + b.count; ++i) {
            const Instance& inst = instances_[static_cast<std::size_t>(i)];
            const glm::vec3 up = glm::normalize(glm::vec3(inst.normal1));
            const glm::vec3 corner = glm::vec3(inst.model * glm::vec4(-0.5f, top, -0.5f, 1));
            // A level face turned to the eye (else it is culled).
            if (up.y < 0.9999f || glm::dot(up, eye - corner) <= 0) continue;
            SmallPolygon<glm::vec4> poly;
            for (const glm::vec2 c : {glm::vec2(-0.5f, -0.5f), glm::vec2(-0.5f, 0.5f), glm::vec2(0.5f, 0.5f),
                                      glm::vec2(0.5f, -0.5f)})
                poly.push(viewProj * inst.model * glm::vec4(c.x, top, c.y, 1));
            const SmallPolygon<glm::vec4> clipped = clipDepth(poly);
            SmallPolygon<glm::vec2> window;
            for (std::size_t k = 0; k < clipped.size; ++k)
                window.push((glm::vec2(clipped[k]) / clipped[k].w + 1.f) * 0.5f * glm::vec2(width, height));
            // Two pixels of margin: the rasterizer's fixed point and this float need not agree.
            best = std::max(best, rowsInside(window, static_cast<float>(width), static_cast<float>(height), 2.f));
        }
    }
    return best;
}

namespace {

// The largest rectangle of cells (x0, y0, x1, y1 in cells) with no flag set in a cols x rows
// mask: row by row, the clear cells' heights above each column, and the widest run of each.
glm::ivec4 largestClear(const CellMask& flags, int cols, int rows) {
    std::vector<int> height(static_cast<std::size_t>(cols) + 1, 0), stack;
    glm::ivec4 best(0);
    long bestArea = 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            int& h = height[static_cast<std::size_t>(c)];
            h = flags[static_cast<std::size_t>(r * cols + c)] ? 0 : h + 1;
        }
        stack.clear();
        for (int c = 0; c <= cols; ++c) {
            const int h = height[static_cast<std::size_t>(c)];  // the last is 0: empties the stack
            while (!stack.empty() && height[static_cast<std::size_t>(stack.back())] >= h) {
                const int top = height[static_cast<std::size_t>(stack.back())];
                stack.pop_back();
                const int from = stack.empty() ? 0 : stack.back() + 1;
                const long area = static_cast<long>(top) * (c - from);
                if (area > bestArea) {
                    bestArea = area;
                    best = {from, r + 1 - top, c, r + 1};
                }
            }
            stack.push_back(c);
        }
    }
    return best;
}

}  // namespace

CellMask SceneRenderer::shadowedCells(const CoveredCells& cells, const glm::mat4& viewProj, glm::vec2 window,
                                     glm::vec3 sunDir, float low, float high) const {
    CellMask out = cells.none();
    auto markAll = [&] {
        std::fill(out.begin(), out.end(), 1);
        return out;
    };
    // A sun this low throws shadows too far to bound.
    if (sunDir.y > -0.05f) return markAll();
    const int cell = cells.cell(), cols = cells.columns(), rows = cells.rows();
    // Round each caster: a quarter metre for the lookup (its normal offset of 6 cm, its taps
    // and their bilinear neighbours, under 20 cm, and the map's rasterizing), half a metre for
    // the heights between the planes the shadows are found on.
    constexpr float kMargin = 0.75f;
    // The planes, so close that the shadows at any height between them are at most half a
    // metre from those on the nearest.
    const float slope = glm::length(glm::vec2(sunDir.x, sunDir.z)) / -sunDir.y;
    const int planes = std::max(1, static_cast<int>(std::ceil((high - low) * slope)));
    const auto viewPlanes = clipPlanes(viewProj);
    for (const glm::mat4& m : casterModels_) {
        // The box along the world's axes round the caster's unit cube.
        const glm::vec3 half = 0.5f * (glm::abs(glm::vec3(m[0])) + glm::abs(glm::vec3(m[1])) + glm::abs(glm::vec3(m[2]))) +
                               glm::vec3(kMargin);
        const glm::vec3 mid(m[3]);
        if (mid.y + half.y < low) continue;  // wholly under the slabs
        {
            // Out of view: the box round the caster and its shadows on the lowest plane.
            const glm::vec3 reach = sunDir * ((low - (mid.y + half.y)) / sunDir.y);
            const glm::vec3 lo = glm::min(mid - half, mid - half + reach), hi = glm::max(mid + half, mid + half + reach);
            if (outside(viewPlanes, 0.5f * (lo + hi), 0.5f * glm::length(hi - lo))) continue;
        }
        for (int plane = 0; plane <= planes; ++plane) {
            const float y = low + (high - low) * static_cast<float>(plane) / static_cast<float>(planes);
            // Its corners along the sun onto the plane at y: the shadow lies in their hull.
            std::array<glm::vec2, 8> p;
            for (int c = 0; c < 8; ++c) {
                const glm::vec3 q = mid + half * glm::vec3(c & 1 ? 1 : -1, c & 2 ? 1 : -1, c & 4 ? 1 : -1);
                const glm::vec3 on = q + sunDir * ((y - q.y) / sunDir.y);
                p[static_cast<std::size_t>(c)] = {on.x, on.z};
            }
            // The hull, counter-clockwise (a gift wrap over eight points).
            SmallPolygon<glm::vec4> hull;
            std::size_t start = 0;
            for (std::size_t i = 1; i < p.size(); ++i)
                if (p[i].x < p[start].x || (p[i].x == p[start].x && p[i].y < p[start].y)) start = i;
            std::size_t at = start;
            do {
                hull.push(viewProj * glm::vec4(p[at].x, y, p[at].y, 1));
                std::size_t next = (at + 1) % p.size();
                for (std::size_t i = 0; i < p.size(); ++i) {
                    const glm::vec2 a = p[next] - p[at], b = p[i] - p[at];
                    const float turn = a.x * b.y - a.y * b.x;
                    if (turn < 0 || (turn == 0 && glm::dot(b, b) > glm::dot(a, a))) next = i;
                }
                at = next;
            } while (at != start && hull.size < 8);
            const SmallPolygon<glm::vec4> clipped = clipDepth(hull);
            if (clipped.size < 3) continue;  // wholly behind the eye or beyond the far plane
            SmallPolygon<glm::vec2> w;
            for (std::size_t k = 0; k < clipped.size; ++k) w.push((glm::vec2(clipped[k]) / clipped[k].w + 1.f) * 0.5f * window);
            // Each row of cells: the polygon's reach across it (convex, so that of its edges
            // within the row), a pixel wider for the rasterizer's fixed point.
            float ylo = w[0].y, yhi = w[0].y;
            for (std::size_t k = 1; k < w.size; ++k) ylo = std::min(ylo, w[k].y), yhi = std::max(yhi, w[k].y);
            const int r0 = std::max(0, static_cast<int>(std::floor((ylo - 1) / static_cast<float>(cell))));
            const int r1 = std::min(rows - 1, static_cast<int>(std::floor((yhi + 1) / static_cast<float>(cell))));
            for (int r = r0; r <= r1; ++r) {
                const float b0 = static_cast<float>(r * cell) - 1, b1 = static_cast<float>((r + 1) * cell) + 1;
                float xlo = std::numeric_limits<float>::max(), xhi = std::numeric_limits<float>::lowest();
                for (std::size_t k = 0; k < w.size; ++k) {
                    glm::vec2 a = w[k], e = w[(k + 1) % w.size];
                    if (a.y > e.y) std::swap(a, e);
                    if (e.y < b0 || a.y > b1) continue;
                    auto xAt = [&](float yy) { return e.y - a.y < 1e-6f ? a.x : a.x + (e.x - a.x) * ((yy - a.y) / (e.y - a.y)); };
                    const float xa = xAt(std::max(a.y, b0)), xb = xAt(std::min(e.y, b1));
                    xlo = std::min({xlo, xa, xb, e.y - a.y < 1e-6f ? std::min(a.x, e.x) : xlo});
                    xhi = std::max({xhi, xa, xb, e.y - a.y < 1e-6f ? std::max(a.x, e.x) : xhi});
                }
                if (xlo > xhi) continue;
                const int c0 = std::max(0, static_cast<int>(std::floor((xlo - 1) / static_cast<float>(cell))));
                const int c1 = std::min(cols - 1, static_cast<int>(std::floor((xhi + 1) / static_cast<float>(cell))));
                for (int c = c0; c <= c1; ++c) out[static_cast<std::size_t>(r * cols + c)] = 1;
            }
        }
    }
    return out;
}

void SceneRenderer::leaveOutCovered(const View& view, int width, int height, const std::optional<glm::vec3>& sun) {
    slabRects_.clear();
    const bool split = skipUnshadowed_ && sun;
    if ((!leaveOutCovered_ || covers_.empty()) && !split) return;
    // Each rectangle is drawn by a draw of each batch of its layer (two for a box batch drawn
    // in halves): one more must leave out this many pixels more a draw.
    constexpr long kDrawCost = 2048;
    const float nearPlane = view.projection[3][2] / (view.projection[2][2] - 1.f);
    std::optional<CoveredCells> cells;
    // What the standing boxes cover, above the highest slab: for every slab alike.
    std::optional<CellMask> occluded;
    std::optional<CellMask> shadowed;
    auto findOccluded = [&] {
        float highest = -1e30f;
        for (const Batch& b : opaque_)
            if (!std::isnan(b.layer)) highest = std::max(highest, b.layer);
        occluded = cells->none();
        if (!leaveOutCovered_ || covers_.empty()) return;
        const float pixelsPerMetre = view.projection[1][1] * static_cast<float>(height) * 0.5f;
        for (const Batch& b : opaque_) {
            if (!std::isnan(b.layer) || b.shape % kShapeCount != shapeIndex(Shape::Box) ||
                b.program % kProgramCount == kDashes)
                continue;
            for (int i = b.first; i < b.first + b.count; ++i) {
                const glm::mat4& m = instances_[static_cast<std::size_t>(i)].model;
                // Too small on the screen to cover a whole cell.
                const float across = std::min({glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
                                               glm::length(glm::vec3(m[2]))});
                const float distance = glm::length(glm::vec3(m[3]) - view.eye);
                if (across * pixelsPerMetre < static_cast<float>(cells->cell()) * distance) continue;
                cells->markOccluded(m, highest, *occluded);
            }
        }
    };
    // Without the lookup: the same slabs' batches, drawn first in the cells no shadow reaches.
    std::vector<Batch> out;
    out.reserve(opaque_.size() + 8);
    auto lookedUp = [](const Batch& b) { return (b.program & kShadowMode) == 0; };
    // The batches of one layer lie next to one another (slabs are sorted by their tops).
    for (std::size_t first = 0; first < opaque_.size();) {
        const float layer = opaque_[first].layer;
        std::size_t end = first + 1;
        if (std::isnan(layer)) {
            out.push_back(opaque_[first]);
            first = end;
            continue;
        }
        while (end < opaque_.size() && opaque_[end].layer == layer) ++end;
        if (!cells)
            cells.emplace(view.projection * view.view, view.eye, view.forward, nearPlane, view.farPlane, width, height);
        CellMask drawn = cells->none();
        long draws = 0;
        bool lookups = false;
        for (std::size_t k = first; k < end; ++k) {
            const Batch& b = opaque_[k];
            for (int i = b.first; i < b.first + b.count; ++i)
                cells->markDrawn(instances_[static_cast<std::size_t>(i)].model, drawn);
            draws += inHalves(b) ? 2 : 1;
            lookups |= lookedUp(b);
        }
        if (!occluded) findOccluded();
        CellMask covered = leaveOutCovered_ ? cells->covered(layer, covers_, drawn) : cells->none();
        for (std::size_t c = 0; c < covered.size(); ++c) covered[c] |= (*occluded)[c];
        auto withRects = [&](std::size_t k, const std::vector<glm::ivec4>& rects) {
            Batch b = opaque_[k];
            b.firstRect = static_cast<int>(slabRects_.size());
            b.rectCount = static_cast<int>(rects.size());
            slabRects_.insert(slabRects_.end(), rects.begin(), rects.end());
            return b;
        };
        std::vector<glm::ivec4> rects;
        long leftOut = 0;
        const bool some = cells->rectangles(covered, drawn, kDrawCost * draws, rects, leftOut);
        if (some) stats_.coveredLeftOut += leftOut;
        // The batches that look the map up are drawn without it first in the largest
        // rectangle of cells no shadow can fall in (one draw more, as many as a box batch in
        // halves takes), then as they were: where the first drew, the second fails the depth
        // test. The rectangle does not depend on what covers the slabs, so the frame does not
        // either.
        glm::ivec4 bare(0);
        if (split && lookups) {
            if (!shadowed) {
                // Every slab lies between its lowest bottom and the highest top.
                float low = 1e30f, high = -1e30f;
                for (const Batch& b : opaque_)
                    if (!std::isnan(b.layer)) {
                        high = std::max(high, b.layer);
                        for (int i = b.first; i < b.first + b.count; ++i) {
                            const glm::mat4& m = instances_[static_cast<std::size_t>(i)].model;
                            low = std::min(low, m[3].y - 0.5f * (std::fabs(m[0].y) + std::fabs(m[1].y) + std::fabs(m[2].y)));
                        }
                    }
                shadowed = shadowedCells(*cells, view.projection * view.view, glm::vec2(width, height), *sun, low, high);
            }
            // Over the cells the layer is drawn in (others would make it large for nothing).
            CellMask blocked = *shadowed;
            for (std::size_t c = 0; c < blocked.size(); ++c) blocked[c] |= !drawn[c];
            const glm::ivec4 r = largestClear(blocked, cells->columns(), cells->rows());
            const int cell = cells->cell();
            bare = glm::ivec4(r.x * cell, r.y * cell, std::min(r.z * cell, width), std::min(r.w * cell, height));
            long saved = 0;  // the pixels it spares the lookup, roughly
            for (int row = r.y; row < r.w; ++row)
                for (int col = r.x; col < r.z; ++col) {
                    const std::size_t c = static_cast<std::size_t>(row * cells->columns() + col);
                    saved += drawn[c] && !covered[c] ? static_cast<long>(cell) * cell : 0;
                }
            if (saved < kDrawCost) bare = glm::ivec4(0);
            else stats_.unshadowedSlabPixels += saved;
        }
        if (bare.z > bare.x)
            for (std::size_t k = first; k < end; ++k)
                if (lookedUp(opaque_[k])) {
                    Batch b = withRects(k, {bare});
                    b.program = (b.program & ~kInsideWindow) | kUnshadowed;
                    out.push_back(b);
                }
        for (std::size_t k = first; k < end; ++k) out.push_back(some ? withRects(k, rects) : opaque_[k]);
        first = end;
    }
    opaque_ = std::move(out);
}

void SceneRenderer::upload() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const std::size_t bytes = instances_.size() * sizeof(Instance);
    if (instances_.size() > instanceCapacity_) {
        instanceCapacity_ = std::max<std::size_t>(instances_.size() * 3 / 2, 256);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
    } else {
        // Orphan the old storage so the driver need not wait for last frame's draws.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)), nullptr,
                     GL_STREAM_DRAW);
    }
    if (bytes) glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), instances_.data());
}

void SceneRenderer::bindInstances(int first) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const auto base = static_cast<std::size_t>(first) * sizeof(Instance);
    auto attr = [&](GLuint loc, int comps, std::size_t offset) {
        glVertexAttribPointer(loc, comps, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(base + offset));
    };
    for (GLuint col = 0; col < 4; ++col) attr(2 + col, 4, offsetof(Instance, model) + col * sizeof(glm::vec4));
    attr(6, 3, offsetof(Instance, normal0));
    attr(7, 3, offsetof(Instance, normal1));
    attr(8, 3, offsetof(Instance, normal2));
    attr(9, 4, offsetof(Instance, color));
    attr(10, 4, offsetof(Instance, material));
    attr(11, 4, offsetof(Instance, shape));
}

const Program& SceneRenderer::litProgram(int program) {
    Program& p = sceneProgram_[program];
    if (p.id() == 0) {
        std::string defines;
        const int kind = program % kProgramCount;
        if (kind != kPlain) defines += kind == kStriped ? " STRIPES" : kind == kWindows ? " WINDOWS" : " DASHES";
        const int mode = program & kShadowMode;
        if (mode == kSunlitHalf) defines += " SUNLIT_FACES";
        if (mode == kTurnedAwayHalf) defines += " TURNED_AWAY_FACES";
        if (mode == kUnshadowed) defines += " UNSHADOWED";
        if (program & kInsideWindow) defines += " INSIDE_WINDOW";
        if (program & kVertexFog) defines += " VERTEX_FOG";
        p = makeLitProgram(defines);
    }
    if (litSet_[static_cast<std::size_t>(program)] != litDraw_) {
        litSet_[static_cast<std::size_t>(program)] = litDraw_;
        const LitUniforms& u = litUniforms_;
        p.use();
        glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(u.viewProj));
        glUniformMatrix4fv(p.uniform("uShadowUv"), 1, GL_FALSE, glm::value_ptr(u.shadowUv));
        glUniform1f(p.uniform("uNormalOffset"), 0.06f);
        glUniform3fv(p.uniform("uSunDir"), 1, glm::value_ptr(u.sunDir));
        glUniform3fv(p.uniform("uSunColor"), 1, glm::value_ptr(u.sunColor));
        glUniform1f(p.uniform("uAmbient"), u.ambient);
        glUniform3fv(p.uniform("uSkyColor"), 1, glm::value_ptr(u.skyColor));
        glUniform3fv(p.uniform("uGroundColor"), 1, glm::value_ptr(glm::vec3(0.68f, 0.66f, 0.62f)));
        glUniform3fv(p.uniform("uEye"), 1, glm::value_ptr(u.eye));
        glUniform3fv(p.uniform("uFogColor"), 1, glm::value_ptr(u.fogColor));
        glUniform1f(p.uniform("uFogDensity"), u.fogDensity);
        glUniform1f(p.uniform("uTexel"), 1.f / kShadowAtlasSize);
        glUniform2fv(p.uniform("uShadowMiddle"), 1, glm::value_ptr(u.shadowMiddle));
        glUniform1f(p.uniform("uShadowFadeAt"), 12.f * 0.5f);  // 12 over the width, at half the width from the middle
        glUniform1f(p.uniform("uShadowFade"), 12.f * kShadowAtlasSize / kShadowMapSize);
        glUniform1i(p.uniform("uShadowMap"), 0);
    }
    return p;
}

bool SceneRenderer::inHalves(const Batch& b) {
    // Not the slabs on the ground: their sides turned from the sun are a few pixels, not worth
    // a draw (there the lookup's result is multiplied by no sunlight at all).
    return b.shape % kShapeCount == shapeIndex(Shape::Box) && std::isnan(b.layer) && (b.program & kShadowMode) == 0 &&
           (b.program % kProgramCount) != kDashes;
}

void SceneRenderer::drawBatches(const std::vector<Batch>& batches, bool lit, bool halves) {
    int bound = -1;
    auto use = [&](int program) {
        if (bound == program) return;
        bound = program;
        litProgram(program).use();
    };
    for (Batch b : batches) {
        if (b.rectCount == 0) continue;  // covered wholly
        // Without shadows (no sun, or nothing casts), no batch looks the map up.
        if (lit && !litUniforms_.shadows && (b.program & kShadowMode) == 0)
            b.program = (b.program & ~kInsideWindow) | kUnshadowed;
        const MeshRange& r = ranges_[static_cast<std::size_t>(b.shape)];
        if (!baseInstance_) bindInstances(b.first);
        auto drawOnce = [&] {
            const auto indices = reinterpret_cast<void*>(static_cast<std::size_t>(r.firstIndex) * 4);
            if (baseInstance_)
                glDrawElementsInstancedBaseVertexBaseInstance(GL_TRIANGLES, r.indexCount, GL_UNSIGNED_INT, indices,
                                                              b.count, r.baseVertex, static_cast<GLuint>(b.first));
            else
                glDrawElementsInstancedBaseVertex(GL_TRIANGLES, r.indexCount, GL_UNSIGNED_INT, indices, b.count,
                                                  r.baseVertex);
            ++stats_.drawCalls;
            stats_.triangles += static_cast<long>(r.indexCount / 3) * b.count;
        };
        // A slab left out under what covers it: the same triangles in each of its rectangles.
        auto draw = [&] {
            if (b.rectCount < 0) {
                drawOnce();
                return;
            }
            glEnable(GL_SCISSOR_TEST);
            for (int i = b.firstRect; i < b.firstRect + b.rectCount; ++i) {
                const glm::ivec4& s = slabRects_[static_cast<std::size_t>(i)];
                glScissor(s.x, s.y, s.z - s.x, s.w - s.y);
                drawOnce();
            }
            glDisable(GL_SCISSOR_TEST);
        };
        // Boxes have flat faces, so each face goes whole to one half.
        if (lit && halves && inHalves(b)) {
            use(b.program | kSunlitHalf);
            draw();
            use((b.program & ~kInsideWindow) | kTurnedAwayHalf);  // no lookup, so no fade either
            draw();
            continue;
        }
        if (lit) use(b.program);
        draw();
    }
}

glm::ivec4 SceneRenderer::footprint(const Instance& inst, const glm::mat4& atlas) {
    // Every unit mesh lies within the unit cube about its origin: the shadow of the sphere round
    // that cube, a texel of margin for the edges.
    const glm::mat4& m = inst.model;
    const float radius =
        0.5f * (glm::length(glm::vec3(m[0])) + glm::length(glm::vec3(m[1])) + glm::length(glm::vec3(m[2])));
    const glm::vec4 q = atlas * m[3];
    const float half = 0.5f * kShadowAtlasSize;
    const float texelsPerMetre = glm::length(glm::vec3(atlas[0][0], atlas[1][0], atlas[2][0])) * half;
    const float x = (q.x + 1) * half, y = (q.y + 1) * half, r = radius * texelsPerMetre + 2;
    auto clampTexel = [](float v) { return static_cast<int>(std::clamp(v, 0.f, static_cast<float>(kShadowAtlasSize))); };
    return {clampTexel(std::floor(x - r)), clampTexel(std::floor(y - r)), clampTexel(std::ceil(x + r)),
            clampTexel(std::ceil(y + r))};
}

void SceneRenderer::updateShadowMap(const glm::mat4& atlas) {
    // The movers are the tail of the instance list, in batch order.
    const std::size_t first = movers_.empty() ? instances_.size() : static_cast<std::size_t>(movers_.front().first);
    const std::size_t n = instances_.size() - first;
    std::vector<int> shapes;
    for (const Batch& b : movers_) shapes.insert(shapes.end(), static_cast<std::size_t>(b.count), b.shape);
    if (!redrawStill_ && shapes == drawnMoverShapes_ && drawnMovers_.size() == n &&
        std::memcmp(drawnMovers_.data(), instances_.data() + first, n * sizeof(Instance)) == 0)
        return;

    constexpr GLint kSize = kShadowAtlasSize;
    if (redrawStill_) {
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, kSize, kSize);
        glClear(GL_DEPTH_BUFFER_BIT);
        glUniformMatrix4fv(shadowProgram_.uniform("uShadow"), 1, GL_FALSE, glm::value_ptr(atlas));
        drawBatches(stillCasters_, false);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, stillFbo_);
        glBlitFramebuffer(0, 0, kSize, kSize, 0, 0, kSize, kSize, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        stillValid_ = true;
        stats_.staticShadowRedrawn = true;
    } else {
        // The still part back where the movers were; where their footprints overlap (a
        // truck's parts) it is put back once.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, stillFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
        for (const glm::ivec4& r : mergeOverlaps(moverTexels_))
            glBlitFramebuffer(r.x, r.y, r.z, r.w, r.x, r.y, r.z, r.w, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kSize, kSize);
    glUniformMatrix4fv(shadowProgram_.uniform("uShadow"), 1, GL_FALSE, glm::value_ptr(atlas));
    drawBatches(movers_, false);
    moverTexels_.clear();
    for (std::size_t i = first; i < instances_.size(); ++i) moverTexels_.push_back(footprint(instances_[i], atlas));
    drawnMovers_.assign(instances_.begin() + static_cast<long>(first), instances_.end());
    drawnMoverShapes_ = std::move(shapes);
    stats_.shadowMovers = static_cast<int>(n);
    stats_.shadowRedrawn = true;
}

SceneRenderer::ShadowPlace SceneRenderer::shadowPlace(const View& v, glm::vec3 sunDir) const {
    // A square of the ground ahead of the eye; looking straight down, the square stays under it.
    const glm::vec3 flat{v.forward.x, 0, v.forward.z};
    const glm::vec3 ahead = glm::length(flat) > 0.1f ? glm::normalize(flat) : glm::vec3(0);
    const glm::vec3 centre = v.eye + ahead * (kShadowRadius * 0.6f);
    const glm::vec3 up = std::fabs(sunDir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    ShadowPlace p;
    p.rotation = glm::lookAt(glm::vec3(0), sunDir, up);
    const glm::vec3 c = glm::vec3(p.rotation * glm::vec4(centre, 1));
    const float texel = 2 * kShadowRadius / kShadowMapSize;
    p.x = static_cast<long>(std::floor(c.x / texel));
    p.y = static_cast<long>(std::floor(c.y / texel));
    p.depth = c.z;
    return p;
}

glm::mat4 SceneRenderer::shadowClip(const ShadowPlace& at, int texels) {
    const float texel = 2 * kShadowRadius / kShadowMapSize;
    const float x = static_cast<float>(at.x) * texel, y = static_cast<float>(at.y) * texel;
    const float half = static_cast<float>(texels / 2) * texel;
    return glm::ortho(x - half, x + half, y - half, y + half, -at.depth - kShadowDepth, -at.depth + kShadowDepth) *
           at.rotation;
}

void SceneRenderer::draw(const Engine& e, int width, int height, const std::vector<glm::ivec4>& hidden) {
    prepare(e, width, height);
    draw(hidden);
}

void SceneRenderer::prepare(const Engine& e, int width, int height) {
    Prepared& f = prepared_;
    f.width = width;
    f.height = height;
    f.view = findView(e, height > 0 ? static_cast<float>(width) / height : 1.f);
    if (!f.view) {
        stats_ = {};
        return;
    }
    const Sun* sun = nullptr;
    walkShown(e.world(), [&](const Object& o, const glm::mat4&) {
        if (const Sun* s = o.get<Sun>(); s && s->enabled() && !sun) sun = s;
    });
    f.sun = sun != nullptr;
    f.sunDir = glm::normalize(sun ? sun->direction : glm::vec3(-0.4f, -1.f, -0.3f));
    f.sunColor = sun ? rgb(sun->color) : glm::vec3(0.6f);
    f.ambient = sun ? sun->ambient : 0.6f;

    // The window round the view, inside the map of still casters while it stays well within
    // it; else the map moves to the window and is drawn again.
    f.place = sun ? shadowPlace(*f.view, f.sunDir) : ShadowPlace{};
    constexpr long kReach = (kShadowAtlasSize - kShadowMapSize) / 2;
    const bool placeKept = stillValid_ && f.sunDir == stillSun_ && std::labs(f.place.x - stillPlace_.x) <= kReach &&
                           std::labs(f.place.y - stillPlace_.y) <= kReach &&
                           std::fabs(f.place.depth - stillPlace_.depth) <= kShadowDepth / 3;
    if (!placeKept) {
        stillPlace_ = f.place;
        stillSun_ = f.sunDir;
    }
    // One depth range for the window and the map, so the map's depths serve both.
    f.place.depth = stillPlace_.depth;
    f.shadow = sun ? shadowClip(stillPlace_, kShadowAtlasSize) : glm::mat4(1);
    const glm::mat4 window = sun ? shadowClip(f.place, kShadowMapSize) : glm::mat4(1);
    gather(e, *f.view, f.shadow, window, f.view->projection[1][1] * static_cast<float>(height) * 0.5f, !placeKept);
    f.skyFrom = coveredRows(f.view->projection * f.view->view, f.view->eye, width, height);
    leaveOutCovered(*f.view, width, height,
                    sun && stats_.shadowCasters > 0 ? std::optional<glm::vec3>(f.sunDir) : std::nullopt);
    stats_.skyLeftOut = f.skyFrom;
}

void SceneRenderer::draw(const std::vector<glm::ivec4>& hidden) {
    const Prepared& f = prepared_;
    const int width = f.width, height = f.height;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    if (!f.view) {
        // No camera: a plain backdrop behind the UI.
        glClearColor(0.106f, 0.122f, 0.141f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const View* view = &*f.view;
    const bool sun = f.sun;
    const glm::vec3 sunDir = f.sunDir, sunColor = f.sunColor;
    const float ambient = f.ambient;
    const ShadowPlace& place = f.place;
    const glm::mat4& shadow = f.shadow;
    upload();
    glBindVertexArray(vao_);

    const bool shadows = sun && stats_.shadowCasters > 0;
    if (shadows) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDisable(GL_CULL_FACE);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(2.0f, 4.0f);
        shadowProgram_.use();
        updateShadowMap(shadow);
        glDisable(GL_POLYGON_OFFSET_FILL);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
    } else {
        // What the map holds is not known to match the casters any more.
        stillValid_ = false;
    }
    const float windowLow = 0.5f * (1.f - static_cast<float>(kShadowMapSize) / kShadowAtlasSize);
    const glm::vec2 windowAt =
        glm::vec2(windowLow) + glm::vec2(place.x - stillPlace_.x, place.y - stillPlace_.y) / float(kShadowAtlasSize);
    const glm::vec2 shadowMiddle = windowAt + 0.5f * static_cast<float>(kShadowMapSize) / kShadowAtlasSize;

    const glm::vec3 clear = rgb(view->sky);
    const glm::vec3 horizon = glm::mix(clear, glm::vec3(1), 0.25f);
    const glm::vec3 zenith = clear * glm::vec3(0.55f, 0.72f, 0.98f);
    const glm::vec3 ground = glm::mix(horizon, glm::vec3(0.45f, 0.47f, 0.45f), 0.5f);
    const glm::mat4 viewProj = view->projection * view->view;
    // Clip space to the map's texture space, so the lit shader does no per-pixel remapping.
    const glm::mat4 shadowUv =
        glm::translate(glm::mat4(1), glm::vec3(0.5f)) * glm::scale(glm::mat4(1), glm::vec3(0.5f)) * shadow;

    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    if (!hidden.empty()) {
        hideCorners_.clear();
        const glm::vec2 toNdc(2.f / static_cast<float>(width), -2.f / static_cast<float>(height));
        for (const glm::ivec4& b : hidden) {
            const glm::vec2 lo = glm::vec2(b.x, b.y) * toNdc + glm::vec2(-1, 1);
            const glm::vec2 hi = glm::vec2(b.z, b.w) * toNdc + glm::vec2(-1, 1);
            hideCorners_.insert(hideCorners_.end(), {lo, {hi.x, lo.y}, hi, lo, hi, {lo.x, hi.y}});
            stats_.hiddenPixels += static_cast<long>(b.z - b.x) * (b.w - b.y);
        }
        glBindVertexArray(hideVao_);
        glBindBuffer(GL_ARRAY_BUFFER, hideVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(hideCorners_.size() * sizeof(glm::vec2)),
                     hideCorners_.data(), GL_STREAM_DRAW);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        hideProgram_.use();
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(hideCorners_.size()));
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindVertexArray(vao_);
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the mirrored view flips the meshes' counter-clockwise winding
    // Each build of the lit shader takes these when it is first used in this draw.
    ++litDraw_;
    litUniforms_ = {viewProj, shadowUv, sunDir, sunColor, glm::mix(horizon, glm::vec3(1), 0.35f), view->eye, horizon,
                    shadowMiddle, ambient, fogDensityOf(*view), shadows};
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    drawBatches(opaque_, true, true);

    // The sky last among the opaque, where the depth buffer still holds the far plane; not
    // over the rows a face on the ground covers, where every pixel would fail its depth test.
    glDisable(GL_CULL_FACE);
    if (f.skyFrom > 0) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, f.skyFrom, width, std::max(height - f.skyFrom, 0));
    }
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glBindVertexArray(skyVao_);
    // Beyond the angle where the sun's wide glow adds under a quarter of a colour step, the
    // dome's interpolated gradient is all there is.
    const float sunPeak = sun ? std::max({sunColor.r, sunColor.g, sunColor.b}) : 0.f;
    const float glowCos = sunPeak > 0 ? std::pow(std::min(0.25f / (255.f * 0.18f * sunPeak), 1.f), 1.f / 12) : 1.f;
    sortSky(-sunDir, glowCos);
    // When the glow's cone lies wholly beyond a side of the view, its triangles take the plain
    // gradient with the rest, in one draw.
    bool glowInView = skyGlowCount_ > 0;
    if (glowInView) {
        const float sinGlow = std::sqrt(std::max(0.f, 1 - glowCos * glowCos));
        const auto sides = clipPlanes(viewProj);
        for (int i = 0; i < 4; ++i) glowInView = glowInView && glm::dot(glm::vec3(sides[i]), -sunDir) >= -sinGlow;
    }
    for (int glow = 0; glow < 2; ++glow) {
        const int count = glow ? skyGlowCount_ : skyPlainCount_ + (glowInView ? 0 : skyGlowCount_);
        if (count == 0 || (glow && !glowInView)) continue;
        const Program& p = skyProgram_[glow];
        p.use();
        glUniformMatrix4fv(p.uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniform3fv(p.uniform("uHorizon"), 1, glm::value_ptr(horizon));
        glUniform3fv(p.uniform("uToZenith"), 1, glm::value_ptr(zenith - horizon));
        glUniform3fv(p.uniform("uToGround"), 1, glm::value_ptr(ground - horizon));
        glUniform3fv(p.uniform("uSunDir"), 1, glm::value_ptr(sunDir));
        glUniform3fv(p.uniform("uSunColor"), 1, glm::value_ptr(sun ? sunColor : glm::vec3(0)));
        glDrawElements(GL_TRIANGLES, count, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<std::size_t>(glow ? skyPlainCount_ : 0) * 4));
        ++stats_.drawCalls;
    }
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(vao_);
    glDepthFunc(GL_LESS);

    if (!transparent_.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glEnable(GL_CULL_FACE);
        drawBatches(transparent_, true);
        glDisable(GL_BLEND);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

}  // namespace cs::render
