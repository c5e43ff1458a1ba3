#pragma once
// Batched 2D drawing in window pixels (y down): rounded rectangles with soft edges, rings,
// radial fills, a few procedural sprites and text, all in one vertex stream (the glyph atlas is
// the only texture), drawn in as many calls as there are runs of one kind of quad.
//
// The quads are drawn into a texture that keeps what was drawn last time, redrawn only where
// the quads changed, and laid over the window on the tiles they cover: a software rasterizer
// pays for every blended pixel, and the HUD is the same from one frame to the next.
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "engine/ui.h"
#include "render/font.h"
#include "render/gl.h"

namespace cs::render {

struct PxRect {
    float x = 0, y = 0, w = 0, h = 0;
    glm::vec2 centre() const { return {x + w * 0.5f, y + h * 0.5f}; }
    PxRect inset(float d) const { return {x + d, y + d, w - 2 * d, h - 2 * d}; }
    PxRect moved(float dx, float dy) const { return {x + dx, y + dy, w, h}; }
};

// Lifts a colour toward white (t > 0) or black (t < 0), keeping its alpha.
Color shade(Color c, float t);

enum class SpriteKind { Circle, SteeringWheel, Arrow };

struct TextStyle {
    float pixelSize = 24;
    Color color{1, 1, 1, 1};
    Label::Align align = Label::Align::Center;
    bool wrap = true;
    bool shrinkToFit = true;  // a text too tall for its box, or with a word too wide, shrinks (to 70 %)
    bool shadow = false;      // a soft dark drop shadow, for light text over the scene
    bool top = false;         // lines from the top of the box rather than centred in it
};

class UiBatch {
public:
    explicit UiBatch(FontAtlas& font);
    ~UiBatch();
    UiBatch(const UiBatch&) = delete;
    UiBatch& operator=(const UiBatch&) = delete;

    void begin(int width, int height);
    // Uploads and draws everything since begin(): prepare(), then composite().
    void end();
    // Brings the kept drawing up to the quads since begin(), without laying it over the window.
    void prepare();
    // Lays the kept drawing over the window.
    void composite();

    // softness: width of the edge ramp in pixels (1 = crisp, more = a blurred shadow).
    void rect(const PxRect& r, Color c, float radius = 0, float softness = 1, float rotation = 0);
    // A soft drop shadow for something opaque drawn over it: only its fading edge is drawn.
    void shadow(const PxRect& r, Color c, float radius, float softness);
    void ring(glm::vec2 centre, float radius, float thickness, Color c);
    // Part of a rounded rectangle swept clockwise from the bottom, like a radial fill.
    void radial(const PxRect& r, Color c, float fraction, float radius = 0);
    void sprite(SpriteKind kind, const PxRect& r, Color c, float rotation = 0);
    void text(std::string_view utf8, const PxRect& box, const TextStyle& style);

    FontAtlas& font() { return font_; }
    int quadCount() const { return static_cast<int>(vertices_.size() / 4); }
    // Window pixels (x0, y0, x1, y1; y down) the quads since begin() cover wholly with opaque
    // colour: nothing under them shows.
    const std::vector<glm::ivec4>& opaqueBoxes() const { return opaqueBoxes_; }
    int drawCalls() const { return drawCalls_; }
    // Pixels of the texture redrawn by the last end() or prepare() (0: the last frame's drawing
    // was reused).
    long redrawnPixels() const { return redrawnPixels_; }

private:
    struct Vertex {
        glm::vec2 pos;
        glm::vec2 local;  // pixels from the shape's centre, unrotated
        glm::vec2 half;   // half size of the shape
        glm::vec2 uv;
        glm::vec4 color;
        glm::vec4 params;  // radius, softness, mode, extra
    };
    void quad(const PxRect& r, float pad, Color c, glm::vec4 params, float rotation);
    void glyphs(const std::vector<uint32_t>& cps, std::size_t begin, std::size_t end, const FontFace& f, float x,
                float baseline, Color c);
    struct Box {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // pixels, [x0, x1) x [y0, y1), y down
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    Box quadBox(const Vertex* v) const;
    // Where this frame's quads differ from the cached drawing, in boxes apart from each other;
    // none when they don't.
    std::vector<Box> changedAreas() const;
    void redraw(const std::vector<Box>& areas);
    void coverTiles();

    FontAtlas& font_;
    Program programs_[3];  // shapes, text, sprites
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0, atlasTex_ = 0;
    uint64_t atlasVersion_ = 0;
    int atlasRows_ = 0;  // rows of the atlas texture that may hold glyphs
    std::size_t vboCapacity_ = 0, iboQuads_ = 0;
    std::vector<Vertex> vertices_;
    std::vector<uint8_t> quadProgram_;  // index into programs_, per quad
    std::vector<glm::ivec4> opaqueBoxes_;
    int drawCalls_ = 0;
    int width_ = 1, height_ = 1;

    // The cached drawing (premultiplied colour, coverage in alpha) and what it was drawn from.
    Program compositeProgram_;
    GLuint cacheFbo_ = 0, cacheTex_ = 0, tileVao_ = 0, tileVbo_ = 0;
    int cacheWidth_ = 0, cacheHeight_ = 0;
    bool cacheValid_ = false;
    std::vector<Vertex> cachedVertices_;
    std::vector<uint8_t> cachedPrograms_;
    std::vector<glm::vec2> tiles_;  // two triangles per covered rectangle of tiles
    long redrawnPixels_ = 0;
};

// The key that works a control, in a small dark badge at its top-right corner (s: UI scale).
void keyBadge(UiBatch& batch, const PxRect& control, const std::string& key, float s);

}  // namespace cs::render
