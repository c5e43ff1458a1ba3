#pragma once
// Text: a TrueType font baked with stb_truetype into one shared glyph atlas, one face per pixel
// size, baked the first time that size is drawn so text is crisp at any window size. The atlas
// is CPU memory; the UI renderer uploads it when its version changes. Its pages are taken from
// the system only as glyphs land on them: most of the atlas stays empty, and 16 MB of zeros
// would otherwise stay resident twice (here and in the driver's copy).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace cs::render {

// The UI font of the desktop build.
std::filesystem::path defaultFontPath();

struct Glyph {
    float x0, y0, x1, y1;  // quad corners relative to the pen on the baseline, pixels, y down
    float u0, v0, u1, v1;
    float advance;
};

struct FontFace {
    int pixelSize = 0;
    float ascent = 0, descent = 0, lineHeight = 0;  // pixels; descent is negative
    std::unordered_map<uint32_t, Glyph> glyphs;
    const Glyph& glyph(uint32_t cp) const;  // unknown code points draw as '?', controls as nothing
};

// Decodes UTF-8; malformed bytes read as U+FFFD.
std::vector<uint32_t> decodeUtf8(std::string_view s);

class FontAtlas {
public:
    static constexpr int kSize = 4096;
    // Throws std::runtime_error when the font cannot be read.
    explicit FontAtlas(const std::filesystem::path& ttf);
    ~FontAtlas();
    FontAtlas(const FontAtlas&) = delete;
    FontAtlas& operator=(const FontAtlas&) = delete;

    // The face of that pixel size (em size), baked on first use. A full atlas is cleared and
    // started again, so references from earlier calls are only good until the next call.
    const FontFace& face(int pixelSize);
    float kerning(const FontFace& f, uint32_t a, uint32_t b) const;

    const uint8_t* pixels() const { return pixels_.get(); }
    // Rows from the top that may hold glyphs: below them the atlas is all zero.
    int rowsUsed() const { return rowsUsed_; }
    // Bumps whenever pixels change.
    uint64_t version() const { return version_; }

private:
    struct Impl;
    void restart();
    bool bake(int pixelSize, FontFace& out);

    std::vector<unsigned char> ttf_;
    std::unique_ptr<Impl> impl_;
    struct Free {
        void operator()(uint8_t* p) const;
    };
    std::unique_ptr<uint8_t[], Free> pixels_;
    int rowsUsed_ = 0;
    std::map<int, FontFace> faces_;
    uint64_t version_ = 0;
};

// Lines of text broken at spaces (or anywhere inside a word too long for a line) to fit
// maxWidth pixels, and at '\n'.
struct TextLine {
    std::size_t begin, end;  // code point indices
    float width;
    bool cutWord = false;  // ends inside a word that was too long for a line
};
float measure(const FontAtlas& atlas, const FontFace& f, const std::vector<uint32_t>& cps, std::size_t begin,
              std::size_t end);
std::vector<TextLine> wrapText(const FontAtlas& atlas, const FontFace& f, const std::vector<uint32_t>& cps,
                               float maxWidth);

}  // namespace cs::render
