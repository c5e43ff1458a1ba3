/*
 * Collects the interface's shapes and text as quads and draws them through a cached off-screen
 * texture. Between begin and end the drawing calls just append, per quad, four vertices and a
 * program index, in painting order. prepare then uploads changed glyph rows, compares the quads
 * with those last drawn, redraws the areas that differ into the cache and rebuilds the list of
 * covered tiles. composite blends those tiles over the framebuffer that is bound. An unchanged
 * interface thus costs a comparison and one draw call. Construction, destruction and both drawing
 * steps need the GL context current.
 */
#include "render/ui_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/ui_layout.h"

namespace cs::render {

namespace {

// Travels to the fragment shaders as a float in params.z. The shaders compare against literal
// numbers, so a changed value here has to be changed there as well.
enum Mode { kRoundRect = 0, kText = 1, kRing = 2, kRadial = 3, kWheel = 4, kArrow = 5 };

// Positions are pixels with y pointing down; the last line maps them to clip space and flips y, so
// (0, 0) lands at the top left, (-1, 1).
constexpr char kVs[] = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aLocal;
layout(location = 2) in vec2 aHalf;
layout(location = 3) in vec2 aUv;
layout(location = 4) in vec4 aColor;
layout(location = 5) in vec4 aParams;
uniform vec2 uScreen;
out vec2 vLocal;
out vec2 vHalf;
out vec2 vUv;
out vec4 vColor;
out vec4 vParams;
void main() {
    vLocal = aLocal;
    vHalf = aHalf;
    vUv = aUv;
    vColor = aColor;
    vParams = aParams;
    gl_Position = vec4(aPos.x / uScreen.x * 2.0 - 1.0, 1.0 - aPos.y / uScreen.y * 2.0, 0.0, 1.0);
}
)";

// One fragment shader per kind of quad: llvmpipe runs every branch of a shader for every
// pixel, so plain rectangles must not pay for the sprites' maths.
#define CS_UI_FS_HEAD                                                 \
    "#version 330 core\n"                                             \
    "in vec2 vLocal;\n"                                               \
    "in vec2 vHalf;\n"                                                \
    "in vec2 vUv;\n"                                                  \
    "in vec4 vColor;\n"                                               \
    "in vec4 vParams;\n"                                              \
    "uniform sampler2D uAtlas;\n"                                     \
    "out vec4 fragColor;\n"                                           \
    "float roundRect(vec2 p, vec2 b, float r) {\n"                    \
    "    vec2 q = abs(p) - b + r;\n"                                  \
    "    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;\n" \
    "}\n"                                                             \
    "float cover(float d, float aa) { return clamp(0.5 - d / aa, 0.0, 1.0); }\n"

// Rounded rectangles (mode 0) and rings (mode 2).
constexpr char kShapeFs[] = CS_UI_FS_HEAD R"(
void main() {
    float rect = roundRect(vLocal, vHalf, vParams.x);
    float ring = abs(length(vLocal) - (vHalf.x - vParams.x * 0.5)) - vParams.x * 0.5;
    float d = vParams.z > 1.5 ? ring : rect;
    fragColor = vec4(vColor.rgb, vColor.a * cover(d, max(vParams.y, 1.0)));
}
)";

// The atlas holds coverage in its red channel, which scales the text colour's alpha. Mode and
// params play no part here.
constexpr char kTextFs[] = CS_UI_FS_HEAD R"(
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r); }
)";

// Radial fills (3), the steering wheel (4) and arrows (5).
constexpr char kSpriteFs[] = CS_UI_FS_HEAD R"(
float segment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}
void main() {
    int mode = int(vParams.z + 0.5);
    vec3 rgb = vColor.rgb;
    float a = 0.0;
    if (mode == 3) {
        a = cover(roundRect(vLocal, vHalf, vParams.x), 1.0);
        float turn = atan(-vLocal.x, vLocal.y) / 6.2831853;
        if (turn < 0.0) turn += 1.0;
        if (turn > vParams.w) a = 0.0;
    } else if (mode == 4) {
        // Rim, hub and three spokes, with a light grip mark at the top.
        float r = min(vHalf.x, vHalf.y);
        vec2 p = vLocal;
        float rim = abs(length(p) - r * 0.86) - r * 0.12;
        float hub = length(p) - r * 0.24;
        float spokes = min(segment(p, vec2(0.0), vec2(-r * 0.8, -r * 0.1)),
                           min(segment(p, vec2(0.0), vec2(r * 0.8, -r * 0.1)), segment(p, vec2(0.0), vec2(0.0, r * 0.8))));
        a = cover(min(min(rim, hub), spokes - r * 0.08), 1.0);
        float mark = step(rim, 0.0) * step(abs(p.x), r * 0.12) * step(p.y, 0.0);
        rgb = mix(rgb, vec3(1.0, 0.8, 0.2), mark);
        rgb *= 0.85 + 0.15 * step(hub, 0.0);
    } else {
        // Pointing up.
        vec2 p = vLocal / min(vHalf.x, vHalf.y);
        float d = max(max(-p.y - 0.7, p.y - 0.55), (abs(p.x) - 0.64 * p.y - 0.448) / 1.187) * min(vHalf.x, vHalf.y);
        a = cover(d, 1.0);
    }
    fragColor = vec4(rgb, vColor.a * a);
}
)";

// Lays the cached drawing over the window pixel for pixel; its colour is premultiplied.
constexpr char kCompositeVs[] = R"(#version 330 core
layout(location = 0) in vec2 aPos;
uniform vec2 uScreen;
out vec2 vUv;
void main() {
    vUv = vec2(aPos.x / uScreen.x, 1.0 - aPos.y / uScreen.y);
    gl_Position = vec4(vUv * 2.0 - 1.0, 0.0, 1.0);
}
)";
// A plain nearest-texel copy: llvmpipe has a fast path for it.
constexpr char kCompositeFs[] = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uCache;
out vec4 fragColor;
void main() { fragColor = texture(uCache, vUv); }
)";

// The composite's grain: every pixel of a covered tile is blended, so finer tiles blend less of
// what the quads' boxes do not reach (driving at 1280x720, 8 px blend 9 % fewer pixels than 16).
constexpr int kTile = 8;

// Index into programs_, so it must match the order in the constructor: shapes, text, sprites.
// shadow and glyphs write 0 and 1 directly and depend on the same order.
int programOf(int mode) { return mode == kText ? 1 : (mode == kRoundRect || mode == kRing) ? 0 : 2; }

glm::vec4 colorVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

// Moves the colour toward white for positive t and toward black for negative t, leaving alpha
// alone. A channel of 0.6 becomes 0.7 at t = 0.25 and 0.45 at t = -0.25. Keep t within -1..1, or
// the channels overshoot.
Color shade(Color c, float t) {
    const float target = t > 0 ? 1.f : 0.f;
    const float k = std::fabs(t);
    return {c.r + (target - c.r) * k, c.g + (target - c.g) * k, c.b + (target - c.b) * k, c.a};
}

UiBatch::UiBatch(FontAtlas& font)
    : font_(font),
      programs_{Program(kVs, kShapeFs), Program(kVs, kTextFs), Program(kVs, kSpriteFs)},
      compositeProgram_(kCompositeVs, kCompositeFs) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The locations and sizes have to agree with the layout lines in kVs; the offsets come from
    // Vertex, which must keep these fields as floats.
    auto attr = [](GLuint loc, int n, std::size_t offset) {
        glEnableVertexAttribArray(loc);
        glVertexAttribPointer(loc, n, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offset));
    };
    attr(0, 2, offsetof(Vertex, pos));
    attr(1, 2, offsetof(Vertex, local));
    attr(2, 2, offsetof(Vertex, half));
    attr(3, 2, offsetof(Vertex, uv));
    attr(4, 4, offsetof(Vertex, color));
    attr(5, 4, offsetof(Vertex, params));
    // The vertex array remembers this binding, so redraw can fill and use the index buffer after
    // binding just vao_. It has to be bound while vao_ is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBindVertexArray(0);

    glGenTextures(1, &atlasTex_);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Reserves the storage without filling it; prepare uploads the rows that hold glyphs.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED, GL_UNSIGNED_BYTE, nullptr);

    makePointArray(tileVao_, tileVbo_);
    // The cache gets its storage and is attached in prepare, once the window size is known.
    glGenTextures(1, &cacheTex_);
    glGenFramebuffers(1, &cacheFbo_);
}

UiBatch::~UiBatch() {
    glDeleteFramebuffers(1, &cacheFbo_);
    GLuint textures[] = {atlasTex_, cacheTex_};
    glDeleteTextures(2, textures);
    GLuint buffers[] = {vbo_, ibo_, tileVbo_};
    glDeleteBuffers(3, buffers);
    GLuint vaos[] = {vao_, tileVao_};
    glDeleteVertexArrays(2, vaos);
}

// Starts a new drawing but keeps the cached copy of the last one, which prepare compares against.
// Sizes are at least 1, so a window of zero size does not lead to a division by zero in the
// shaders.
void UiBatch::begin(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    vertices_.clear();
    quadProgram_.clear();
    opaqueBoxes_.clear();
}

// Appends one quad, grown by `pad` on each side to make room for the soft edge. `half` keeps the
// size without padding, so the shader measures from the true edge: a 100x40 box with pad 1 spans
// 51x21 from its centre, with half 50x20. params holds radius (or ring thickness), softness, mode
// and fill fraction.
void UiBatch::quad(const PxRect& r, float pad, Color c, glm::vec4 params, float rotation) {
    const glm::vec2 half{r.w * 0.5f, r.h * 0.5f};
    const glm::vec2 centre = r.centre();
    const glm::vec2 ext = half + glm::vec2(pad);
    const float rad = glm::radians(rotation);
    const float cs = std::cos(rad), sn = std::sin(rad);
    const glm::vec4 col = colorVec(c);
    // Goes round the corners in order; the index pattern 0 1 2, 0 2 3 in redraw depends on that.
    for (glm::vec2 corner : {glm::vec2(-1, -1), glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1)}) {
        const glm::vec2 local = corner * ext;
        // Just the position is turned; `local` stays in the shape's own axes, so the shader needs
        // no rotation. With y down, a positive angle turns clockwise.
        const glm::vec2 turned{local.x * cs - local.y * sn, local.x * sn + local.y * cs};
        vertices_.push_back({centre + turned, local, half, glm::vec2(0), col, params});
    }
    quadProgram_.push_back(static_cast<uint8_t>(programOf(static_cast<int>(params.z))));
}

void UiBatch::shadow(const PxRect& r, Color c, float radius, float softness) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    // A corner cannot be rounder than half the shorter side; the distance formula in the shader
    // breaks down beyond that.
    radius = std::clamp(radius, 0.f, std::min(r.w, r.h) * 0.5f);
    // Only the ring where the shadow fades: its solid middle lies under what casts it.
    const float in = radius + softness;
    const PxRect out{r.x - softness, r.y - softness, r.w + 2 * softness, r.h + 2 * softness};
    // No solid middle is left to skip, so the shadow is drawn as one quad.
    if (r.w <= 2 * in || r.h <= 2 * in) {
        quad(r, softness, c, {radius, softness, kRoundRect, 0}, 0);
        return;
    }
    const glm::vec2 half{r.w * 0.5f, r.h * 0.5f};
    const glm::vec2 centre = r.centre();
    const glm::vec4 col = colorVec(c);
    const glm::vec4 params{radius, softness, kRoundRect, 0};
    // Band width from the outer edge. For 200x100 with radius 10 and softness 20, `in` is 30, the
    // outer box 240x140 and the band 50, which leaves a hole of 140x40.
    const float band = softness + in;
    const PxRect parts[] = {
        {out.x, out.y, out.w, band},                                   // top
        {out.x, out.y + out.h - band, out.w, band},                    // bottom
        {out.x, out.y + band, band, out.h - 2 * band},                 // left
        {out.x + out.w - band, out.y + band, band, out.h - 2 * band},  // right
    };
    // The four bands share the whole shadow's centre, half size and radius, so they shade as one
    // shape without seams. They must not overlap, as a translucent pixel drawn twice would come
    // out darker.
    for (const PxRect& p : parts) {
        for (glm::vec2 corner : {glm::vec2(p.x, p.y), glm::vec2(p.x + p.w, p.y), glm::vec2(p.x + p.w, p.y + p.h),
                                 glm::vec2(p.x, p.y + p.h)})
            vertices_.push_back({corner, corner - centre, half, glm::vec2(0), col, params});
        quadProgram_.push_back(0);
    }
}

void UiBatch::rect(const PxRect& r, Color c, float radius, float softness, float rotation) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    radius = std::clamp(radius, 0.f, std::min(r.w, r.h) * 0.5f);
    quad(r, softness, c, {radius, softness, kRoundRect, 0}, rotation);
    // A translucent box hides nothing, and a turned one does not fill an upright pixel box. The
    // boxes recorded below are not drawn themselves.
    if (c.a < 1 || rotation != 0) return;
    // Full cover a whole edge ramp in from the sides, and from the corners' rounding: a column
    // down the middle and a strip either side of it, in whole pixels.
    const float ramp = std::max(softness, 1.f);
    // Rounds inward and clamps to the window, so a recorded box holds just fully covered pixels;
    // one that ends up empty is dropped. Stored as left, top, right, bottom.
    auto keep = [this](float x0, float y0, float x1, float y1) {
        const glm::ivec4 b(std::max(0, static_cast<int>(std::ceil(x0))), std::max(0, static_cast<int>(std::ceil(y0))),
                           std::min(width_, static_cast<int>(std::floor(x1))),
                           std::min(height_, static_cast<int>(std::floor(y1))));
        if (b.z > b.x && b.w > b.y) opaqueBoxes_.push_back(b);
    };
    const float in = radius + ramp;
    // For a 100x40 box at the origin with radius 6 and softness 1, the column is x 7..93, y 1..39,
    // and the side strips are x 1..7 and 93..99, y 7..33.
    keep(r.x + in, r.y + ramp, r.x + r.w - in, r.y + r.h - ramp);
    if (radius > 0) {
        // Rounded the way keep rounds the column, so the strips meet it with neither gap nor
        // overlap.
        const float left = std::ceil(r.x + in), right = std::floor(r.x + r.w - in);  // the column's edges
        keep(r.x + ramp, r.y + in, left, r.y + r.h - in);
        keep(right, r.y + in, r.x + r.w - ramp, r.y + r.h - in);
    }
}

// `radius` is the outer edge and the thickness grows inward: radius 20 with thickness 4 covers 16
// to 20. The thickness takes the place of the corner radius in params.
void UiBatch::ring(glm::vec2 centre, float radius, float thickness, Color c) {
    if (radius <= 0 || c.a <= 0) return;
    quad({centre.x - radius, centre.y - radius, 2 * radius, 2 * radius}, 1, c, {thickness, 1, kRing, 0}, 0);
}

void UiBatch::radial(const PxRect& r, Color c, float fraction, float radius) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0 || fraction <= 0) return;
    radius = std::clamp(radius, 0.f, std::min(r.w, r.h) * 0.5f);
    quad(r, 1, c, {radius, 1, kRadial, std::min(fraction, 1.f)}, 0);
}

void UiBatch::sprite(SpriteKind kind, const PxRect& r, Color c, float rotation) {
    if (r.w <= 0 || r.h <= 0 || c.a <= 0) return;
    switch (kind) {
        case SpriteKind::Circle: {
            // The largest circle that fits, centred: a square whose corner radius is half its
            // side. Rotation would not show, so it is not passed on.
            const float d = std::min(r.w, r.h);
            const glm::vec2 m = r.centre();
            quad({m.x - d / 2, m.y - d / 2, d, d}, 1, c, {d / 2, 1, kRoundRect, 0}, 0);
            break;
        }
        case SpriteKind::SteeringWheel:
            quad(r, 1, c, {0, 1, kWheel, 0}, rotation);
            break;
        // Points up at rotation 0 and right at 90.
        case SpriteKind::Arrow:
            quad(r, 1, c, {0, 1, kArrow, 0}, rotation);
            break;
    }
}

// Appends quads for the code points in [begin, end) with the pen starting at x. Local position and
// half size stay zero, as the text shader does not read them.
void UiBatch::glyphs(const std::vector<uint32_t>& cps, std::size_t begin, std::size_t end, const FontFace& f, float x,
                     float baseline, Color c) {
    const glm::vec4 col = colorVec(c);
    // Glyphs land on whole pixels so the atlas, baked at this very size, maps one to one.
    float pen = x;
    const float base = std::round(baseline);
    for (std::size_t i = begin; i < end; ++i) {
        const Glyph& g = f.glyph(cps[i]);
        // A glyph without width, such as a space, adds no quad but still moves the pen.
        if (g.x1 > g.x0) {
            // Rounds the glyph's place but not the pen, so errors do not add up: with advances of
            // 7.4 the glyphs land at 0, 7 and 15.
            const float gx = std::round(pen);
            const float x0 = gx + g.x0, x1 = gx + g.x1, y0 = base + g.y0, y1 = base + g.y1;
            const glm::vec4 params{0, 1, kText, 0};
            vertices_.push_back({{x0, y0}, {}, {}, {g.u0, g.v0}, col, params});
            vertices_.push_back({{x1, y0}, {}, {}, {g.u1, g.v0}, col, params});
            vertices_.push_back({{x1, y1}, {}, {}, {g.u1, g.v1}, col, params});
            vertices_.push_back({{x0, y1}, {}, {}, {g.u0, g.v1}, col, params});
            quadProgram_.push_back(1);
        }
        pen += g.advance;
        // Kerning is looked up just for pairs inside the range, so the last glyph of a line
        // ignores the first of the next.
        if (i + 1 < end) pen += font_.kerning(f, cps[i], cps[i + 1]);
    }
}

// Picks a size, breaks the text into lines, then places each line by its alignment. A box without
// width draws nothing, while one without height still shows text, centred on it.
void UiBatch::text(std::string_view utf8, const PxRect& box, const TextStyle& style) {
    if (utf8.empty() || style.color.a <= 0 || box.w <= 0) return;
    const std::vector<uint32_t> cps = decodeUtf8(utf8);
    int px = std::max(4, static_cast<int>(std::lround(style.pixelSize)));
    // Past 70 % text gets hard to read; it then overflows its box, centred on it, instead.
    const int minPx = std::max(4, static_cast<int>(std::lround(style.pixelSize * 0.7f)));
    // Without wrapping the limit is so large that width does not force a break.
    const float maxWidth = style.wrap ? box.w : 1e9f;
    std::vector<TextLine> lines;
    const FontFace* f = nullptr;
    // Measures, and shrinks by a tenth until the text fits or the floor is reached: size 20 tries
    // 20, 18, 16, 14. The cast to int lowers px on each pass, so the loop ends.
    for (;;) {
        f = &font_.face(px);
        lines = wrapText(font_, *f, cps, maxWidth);
        const float height = f->lineHeight * static_cast<float>(lines.size());
        bool cut = false;
        float widest = 0;
        for (const auto& l : lines) {
            cut = cut || l.cutWord;
            widest = std::max(widest, l.width);
        }
        // A word cut in two counts as not fitting, even when the lines do. One pixel of slack
        // absorbs rounding.
        const bool fits = height <= box.h + 1 && !cut && widest <= box.w + 1;
        if (fits || !style.shrinkToFit || px <= minPx) break;
        px = std::max(minPx, static_cast<int>(static_cast<float>(px) * 0.9f));
    }
    const float total = f->lineHeight * static_cast<float>(lines.size());
    // When the text is taller than the box the offset is negative, so it sticks out equally above
    // and below.
    float top = style.top ? box.y : box.y + (box.h - total) * 0.5f;
    // Grows with the size finally chosen: one pixel up to size 18, two at 36.
    const float shadowOffset = std::max(1.f, static_cast<float>(px) / 18.f);
    for (const TextLine& l : lines) {
        float x = box.x;
        if (style.align == Label::Align::Center) x += (box.w - l.width) * 0.5f;
        if (style.align == Label::Align::Right) x += box.w - l.width;
        // Half the spare line height goes above the letters. With line height 24, ascent 16 and
        // descent -4, the baseline lies 2 + 16 = 18 below the line's top; descent counts as
        // negative.
        const float baseline = top + (f->lineHeight - (f->ascent - f->descent)) * 0.5f + f->ascent;
        // Drawn before the text so that it lies beneath, and it fades along with the text's own
        // alpha.
        if (style.shadow)
            glyphs(cps, l.begin, l.end, *f, x + shadowOffset, baseline + shadowOffset,
                   Color{0, 0, 0, style.color.a * 0.45f});
        glyphs(cps, l.begin, l.end, *f, x, baseline, style.color);
        top += f->lineHeight;
    }
}

// The order matters: composite draws the tiles and the texture that prepare brings up to date.
void UiBatch::end() {
    prepare();
    composite();
}

void UiBatch::prepare() {
    drawCalls_ = 0;
    redrawnPixels_ = 0;
    // Empty tiles_ make composite return at once. cacheValid_ may stay set, because the next
    // drawing differs in quad count from the cleared lists and so redraws the whole window.
    if (vertices_.empty()) {
        // Nothing to lay over the window; the next drawing starts afresh.
        cachedVertices_.clear();
        cachedPrograms_.clear();
        tiles_.clear();
        return;
    }
    // Has to come before redraw, which samples this texture.
    if (font_.version() != atlasVersion_) {
        glBindTexture(GL_TEXTURE_2D, atlasTex_);
        // Rows are one byte a pixel and packed tightly; the setting keeps GL from expecting
        // padding between them.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Only the rows that hold glyphs now or did at the last upload (cleared since): below
        // them the texture is never sampled, and the rest of the atlas's memory stays untouched.
        const int rows = std::max(font_.rowsUsed(), atlasRows_);
        if (rows > 0)
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, FontAtlas::kSize, rows, GL_RED, GL_UNSIGNED_BYTE, font_.pixels());
        // Remembered so that the next upload also overwrites rows that have since been emptied.
        atlasRows_ = font_.rowsUsed();
        atlasVersion_ = font_.version();
        cacheValid_ = false;  // glyphs may have moved in the atlas
    }
    // New storage starts with undefined content, so a changed size also forces a full redraw.
    if (cacheWidth_ != width_ || cacheHeight_ != height_) {
        glBindTexture(GL_TEXTURE_2D, cacheTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, cacheTex_, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        cacheWidth_ = width_;
        cacheHeight_ = height_;
        cacheValid_ = false;
    }
    // No areas means that nothing visible changed, and the texture and tiles of the last drawing
    // serve again.
    const std::vector<Box> areas = changedAreas();
    if (!areas.empty()) {
        redraw(areas);
        // Copied, not moved, because coverTiles still reads vertices_. The copies must describe
        // what the texture holds, so they change just when it is redrawn.
        cachedVertices_ = vertices_;
        cachedPrograms_ = quadProgram_;
        coverTiles();
        cacheValid_ = true;
    }
}

// Smallest whole-pixel box round a quad's four corners, turned or not; the right and bottom edges
// are exclusive. Corners from 10.4 to 20.2 give 9 to 22. A quad wholly outside the window
// collapses to an empty box through the clamping.
UiBatch::Box UiBatch::quadBox(const Vertex* v) const {
    glm::vec2 lo = v[0].pos, hi = v[0].pos;
    for (int k = 1; k < 4; ++k) {
        lo = glm::min(lo, v[k].pos);
        hi = glm::max(hi, v[k].pos);
    }
    // A pixel of margin for the edge ramps; clamped to the window.
    return {std::clamp(static_cast<int>(std::floor(lo.x)) - 1, 0, width_),
            std::clamp(static_cast<int>(std::floor(lo.y)) - 1, 0, height_),
            std::clamp(static_cast<int>(std::ceil(hi.x)) + 1, 0, width_),
            std::clamp(static_cast<int>(std::ceil(hi.y)) + 1, 0, height_)};
}

std::vector<UiBatch::Box> UiBatch::changedAreas() const {
    const Box whole{0, 0, width_, height_};
    // Quads are compared by index, so one added, removed or changed in kind shifts the pairing,
    // and the whole window is drawn again.
    if (!cacheValid_ || cachedVertices_.size() != vertices_.size() || cachedPrograms_ != quadProgram_) return {whole};
    // Changes far apart (the map in a corner, the speed at the bottom) are drawn again apart:
    // the box round both would hold much that did not change. Boxes closer than this join.
    constexpr int kJoin = 16;
    constexpr std::size_t kMostAreas = 8;  // past that, one box round them all
    std::vector<Box> areas;
    // Takes in areas near b until none is left, then stores the result. The stored areas therefore
    // never overlap, and no pixel is redrawn for two of them.
    auto add = [&areas](Box b) {
        if (b.empty()) return;
        for (std::size_t i = 0; i < areas.size();) {
            const Box& a = areas[i];
            // Near on both axes: if one box ends at x = 100, another that starts at 115 joins it
            // and one that starts at 116 does not.
            if (a.x0 < b.x1 + kJoin && b.x0 < a.x1 + kJoin && a.y0 < b.y1 + kJoin && b.y0 < a.y1 + kJoin) {
                // b takes the union before the erase, because `a` refers into the vector and is no
                // longer valid after it.
                b = {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
                areas.erase(areas.begin() + static_cast<long>(i));
                i = 0;  // the grown box may reach areas passed already
            } else {
                ++i;
            }
        }
        areas.push_back(b);
    };
    for (std::size_t q = 0; q < quadProgram_.size(); ++q) {
        const Vertex* now = &vertices_[q * 4];
        const Vertex* was = &cachedVertices_[q * 4];
        // Comparing bytes may call 0 and -0 different, which costs a redraw but never misses a
        // change.
        if (std::memcmp(now, was, 4 * sizeof(Vertex)) == 0) continue;
        // Both places count: the new one to draw the quad, the old one to remove it.
        add(quadBox(now));
        add(quadBox(was));
    }
    if (areas.size() > kMostAreas) {
        Box all = areas.front();
        for (const Box& a : areas)
            all = {std::min(all.x0, a.x0), std::min(all.y0, a.y0), std::max(all.x1, a.x1), std::max(all.y1, a.y1)};
        areas = {all};
    }
    return areas;
}

// Uploads the complete list of quads, then draws it once per area with the scissor set to that
// area. Leaves framebuffer 0 bound, so a caller that composites elsewhere has to bind its target
// again after prepare.
void UiBatch::redraw(const std::vector<Box>& areas) {
    // Comes first because the index upload below goes to the buffer that this vertex array holds.
    glBindVertexArray(vao_);
    const std::size_t quads = vertices_.size() / 4;
    // The indices depend just on a quad's number, so the buffer is written anew only when it must
    // grow: 1000 quads make room for 1500, and a small batch for 1024.
    if (quads > iboQuads_) {
        iboQuads_ = std::max<std::size_t>(quads * 3 / 2, 1024);
        std::vector<uint32_t> idx;
        idx.reserve(iboQuads_ * 6);
        // Two triangles per quad; quad 2 gets 8, 9, 10 and 8, 10, 11.
        for (uint32_t q = 0; q < iboQuads_; ++q)
            for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) idx.push_back(q * 4 + k);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                     GL_STATIC_DRAW);
    }
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t bytes = vertices_.size() * sizeof(Vertex);
    if (bytes > vboCapacity_) vboCapacity_ = std::max<std::size_t>(bytes * 3 / 2, 1 << 16);
    // Asking for fresh storage before the copy lets the driver keep the old one for draws still
    // under way instead of waiting for them.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vboCapacity_), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices_.data());

    glBindFramebuffer(GL_FRAMEBUFFER, cacheFbo_);
    glViewport(0, 0, width_, height_);
    // The scissor limits glClear as well, which is what leaves the unchanged parts of the texture
    // in place.
    glEnable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    // Half-transparent white on the cleared texture ends up as 0.5 in colour and alpha alike.
    glEnable(GL_BLEND);
    // Colour blends as it would over the scene; alpha keeps the coverage, so the texture holds
    // premultiplied colour and lays over the scene exactly as the quads would.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Uniforms belong to a program, so each of the three needs its own copy.
    for (Program& p : programs_) {
        p.use();
        glUniform2f(p.uniform("uScreen"), static_cast<float>(width_), static_cast<float>(height_));
        glUniform1i(p.uniform("uAtlas"), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, atlasTex_);
    // Only the changed areas are cleared and drawn again (GL counts rows from the bottom): the
    // quads outside one are dropped before a pixel of them is touched.
    redrawnPixels_ = 0;
    for (const Box& area : areas) {
        // In a window 720 high, an area from y = 100 to 150 becomes a scissor starting at 720 -
        // 150 = 570 with height 50.
        glScissor(area.x0, height_ - area.y1, area.x1 - area.x0, area.y1 - area.y0);
        glClear(GL_COLOR_BUFFER_BIT);
        // Runs of quads of one kind, in drawing order.
        for (std::size_t first = 0; first < quads;) {
            // Just neighbours of one kind are joined. Sorting by kind would save draw calls but
            // change what lies on top.
            std::size_t last = first + 1;
            while (last < quads && quadProgram_[last] == quadProgram_[first]) ++last;
            programs_[quadProgram_[first]].use();
            // The last argument is a byte offset into the index buffer: six indices for each quad
            // before this run.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((last - first) * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(first * 6 * sizeof(uint32_t)));
            ++drawCalls_;
            first = last;
        }
        redrawnPixels_ += static_cast<long>(area.x1 - area.x0) * (area.y1 - area.y0);
    }
    // Left on, it would clip whatever is drawn next. Blending and the depth mask stay as set here
    // until composite resets them.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Finds the tiles that the quads touch and merges them into a few rectangles for composite. The
// rectangles must not overlap, or the cache would be blended twice there.
void UiBatch::coverTiles() {
    // Rounded up so that a partial tile at the edge counts: a height of 724 gives 91 rows.
    const int cols = (width_ + kTile - 1) / kTile, rows = (height_ + kTile - 1) / kTile;
    std::vector<uint8_t> covered(static_cast<std::size_t>(cols * rows), 0);
    for (std::size_t q = 0; q < quadProgram_.size(); ++q) {
        const Box b = quadBox(&vertices_[q * 4]);
        if (b.empty()) continue;
        // The box's end is exclusive, hence the - 1: a box ending at y = 16 stops in row 1 and
        // does not mark row 2.
        for (int ty = b.y0 / kTile; ty <= (b.y1 - 1) / kTile; ++ty)
            for (int tx = b.x0 / kTile; tx <= (b.x1 - 1) / kTile; ++tx)
                covered[static_cast<std::size_t>(ty * cols + tx)] = 1;
    }
    // Runs of covered tiles along each row; a run with the same ends as one in the row above
    // makes that one taller. Fewer, larger rectangles: the rasterizer covers the inside of a
    // large one in whole blocks, where the edges of a strip a tile high cross every block.
    struct Run {
        int x0, x1, y0, y1;  // tiles
    };
    // `open` holds the runs that reach down to the row being scanned, `done` those that can grow
    // no further.
    std::vector<Run> open, done;
    for (int ty = 0; ty < rows; ++ty) {
        std::vector<Run> next;
        for (int tx = 0; tx < cols;) {
            if (!covered[static_cast<std::size_t>(ty * cols + tx)]) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < cols && covered[static_cast<std::size_t>(ty * cols + end)]) ++end;
            // Starts one tile high and takes over the top of a matching run above. A block three
            // tiles wide over four rows ends as a single rectangle.
            Run run{tx, end, ty, ty + 1};
            for (Run& o : open)
                if (o.x0 == tx && o.x1 == end && o.y1 == ty) {
                    run.y0 = o.y0;
                    o.y1 = -1;  // carried on in `next`
                    break;
                }
            next.push_back(run);
            tx = end;
        }
        // Runs not carried on stop at the row above. Those marked -1 live on in `next`, and adding
        // them here would cover their area twice.
        for (const Run& o : open)
            if (o.y1 >= 0) done.push_back(o);
        open = std::move(next);
    }
    // Runs that reach the bottom row have no later row to close them.
    done.insert(done.end(), open.begin(), open.end());
    tiles_.clear();
    for (const Run& r : done) {
        // Trims the last tile to the window: at a width of 1283 it would otherwise reach 1288.
        const float x0 = static_cast<float>(r.x0 * kTile), x1 = static_cast<float>(std::min(r.x1 * kTile, width_));
        const float y0 = static_cast<float>(r.y0 * kTile), y1 = static_cast<float>(std::min(r.y1 * kTile, height_));
        tiles_.insert(tiles_.end(), {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y0}, {x1, y1}, {x0, y1}});
    }
    glBindBuffer(GL_ARRAY_BUFFER, tileVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(tiles_.size() * sizeof(glm::vec2)), tiles_.data(),
                 GL_STATIC_DRAW);
}

// Draws the covered tiles into the bound framebuffer with the cache texture. It sets the viewport
// and turns depth testing and culling off without restoring them, so later 3D drawing has to set
// its own.
void UiBatch::composite() {
    if (tiles_.empty()) return;
    glViewport(0, 0, width_, height_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // The cached colour is already multiplied by its alpha, so the source factor is one. Using the
    // alpha again would turn half-transparent white over black from 0.5 into 0.25.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    compositeProgram_.use();
    glUniform2f(compositeProgram_.uniform("uScreen"), static_cast<float>(width_), static_cast<float>(height_));
    glUniform1i(compositeProgram_.uniform("uCache"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, cacheTex_);
    glBindVertexArray(tileVao_);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(tiles_.size()));
    ++drawCalls_;
    // Undoes the blending and depth mask changes, those made by redraw included; with the mask
    // left off, a later depth clear would have no effect.
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

// Draws a key's name on a dark, nearly opaque badge placed by keyBadgeRect. `s` scales the text
// size and corner radius along with the badge.
void keyBadge(UiBatch& batch, const PxRect& control, const std::string& key, float s) {
    TextStyle st;
    st.pixelSize = 15 * s;
    st.color = Color{1, 1, 1, 1};
    const CanvasRect b = keyBadgeRect({control.x, control.y, control.w, control.h}, key, s);
    const PxRect badge{b.x, b.y, b.w, b.h};
    // Before the text, since later quads lie on top.
    batch.rect(badge, Color{0.05f, 0.05f, 0.05f, 0.85f}, 6 * s);
    batch.text(key, badge, st);
}

}  // namespace cs::render
