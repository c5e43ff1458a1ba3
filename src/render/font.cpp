/*
 * Reads a TrueType font and packs its glyphs into one shared texture, a face per pixel size on
 * first request, and lays out text with the results. Text is first decoded to code points, which
 * wrapText() splits into lines and measure() sums up using the face's advances. When a new size
 * does not fit, the texture is started afresh and the faces made so far are dropped, so a FontFace
 * reference must not be kept across a later face() call. A change of version_ shows that the
 * pixels were altered.
 */
#include "render/font.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "engine/log.h"

namespace cs::render {

namespace {

// Typographic extras beyond Latin-1 that game texts use.
int kExtras[] = {0x2190, 0x2191, 0x2192, 0x2193, 0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122, 0xFFFD};

}  // namespace

std::filesystem::path defaultFontPath() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

const Glyph& FontFace::glyph(uint32_t cp) const {
    // Control characters take no room (a typewriter fills the untyped rest of a line with NULs).
    static const Glyph kNothing{0, 0, 0, 0, 0, 0, 0, 0, 0};
    if (cp == '\t') cp = ' ';
    if (cp < 0x20 || cp == 0x7F) return kNothing;
    if (auto it = glyphs.find(cp); it != glyphs.end()) return it->second;
    // '?' lies in the ASCII range that bake() always packs, so a baked face has it.
    return glyphs.at('?');
}

// Bad input never fails: a stray, cut off or malformed byte becomes U+FFFD and decoding resumes
// one byte on. The bytes E2 82 AC give 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 = 8364, which
// is U+20AC. If the text ends after E2 82, two U+FFFD come out.
std::vector<uint32_t> decodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        // The added 1 keeps this test from rejecting single bytes; for longer sequences it catches
        // those that run past the end.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask leaves the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 further bytes.
        uint32_t cp = extra == 0 ? b : b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

struct FontAtlas::Impl {
    // Keeps a pointer into ttf_, so those bytes must stay in place as long as the atlas lives.
    stbtt_fontinfo info;
    stbtt_pack_context pack;
    bool packing = false;
};

FontAtlas::FontAtlas(const std::filesystem::path& ttf) : impl_(std::make_unique<Impl>()) {
    std::ifstream in(ttf, std::ios::binary);
    ttf_.assign(std::istreambuf_iterator<char>(in), {});
    if (ttf_.empty() || !stbtt_InitFont(&impl_->info, ttf_.data(), stbtt_GetFontOffsetForIndex(ttf_.data(), 0)))
        throw std::runtime_error("cannot read the font " + ttf.string());
    restart();
}

FontAtlas::~FontAtlas() {
    if (impl_->packing) stbtt_PackEnd(&impl_->pack);
}

void FontAtlas::Free::operator()(uint8_t* p) const { std::free(p); }

// Drops every face along with the pixels, because their texture coordinates refer to the old
// packing.
void FontAtlas::restart() {
    if (impl_->packing) stbtt_PackEnd(&impl_->pack);
    impl_->packing = false;
    faces_.clear();
    // Fresh zeroed pages rather than clearing the old ones: untouched, they take no memory.
    pixels_.reset();
    pixels_.reset(static_cast<uint8_t*>(std::calloc(static_cast<std::size_t>(kSize) * kSize, 1)));
    if (!pixels_) throw std::bad_alloc();
    rowsUsed_ = 0;
    // Begun without the pixels, which it would clear (all of them), and given them after.
    impl_->packing = stbtt_PackBegin(&impl_->pack, nullptr, kSize, kSize, 0, 1, nullptr) != 0;
    impl_->pack.pixels = pixels_.get();
    stbtt_PackSetOversampling(&impl_->pack, 1, 1);
    ++version_;
}

// Returns false with `f` untouched when the glyphs do not all fit; face() then restarts the atlas
// and tries once more.
bool FontAtlas::bake(int pixelSize, FontFace& f) {
    constexpr int kRanges = 3;
    std::vector<stbtt_packedchar> ascii(95), latin(96), extras(std::size(kExtras));
    stbtt_pack_range ranges[kRanges] = {};
    // Makes the packer take the size as em height, matching the em scale used for the metrics
    // below.
    const float size = STBTT_POINT_SIZE(static_cast<float>(pixelSize));
    ranges[0] = {size, 32, nullptr, 95, ascii.data(), 0, 0};
    ranges[1] = {size, 160, nullptr, 96, latin.data(), 0, 0};
    ranges[2] = {size, 0, kExtras, static_cast<int>(std::size(kExtras)), extras.data(), 0, 0};
    if (!impl_->packing || !stbtt_PackFontRanges(&impl_->pack, ttf_.data(), 0, ranges, kRanges)) return false;

    const float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(pixelSize));
    int asc = 0, desc = 0, gap = 0;
    stbtt_GetFontVMetrics(&impl_->info, &asc, &desc, &gap);
    f.pixelSize = pixelSize;
    f.ascent = static_cast<float>(asc) * scale;
    f.descent = static_cast<float>(desc) * scale;
    // The font's descent is negative, below the baseline, so subtracting it adds to the height.
    f.lineHeight = static_cast<float>(asc - desc + gap) * scale;
    auto add = [&](uint32_t cp, const stbtt_packedchar& pc) {
        // The packer's padding row below the glyph too, which linear filtering may read.
        rowsUsed_ = std::max(rowsUsed_, std::min(kSize, static_cast<int>(pc.y1) + 1));
        const float inv = 1.f / kSize;
        f.glyphs[cp] = {pc.xoff,     pc.yoff,     pc.xoff2,    pc.yoff2,   pc.x0 * inv,
                        pc.y0 * inv, pc.x1 * inv, pc.y1 * inv, pc.xadvance};
    };
    for (uint32_t i = 0; i < 95; ++i) add(32 + i, ascii[i]);
    for (uint32_t i = 0; i < 96; ++i) add(160 + i, latin[i]);
    for (std::size_t i = 0; i < std::size(kExtras); ++i) add(static_cast<uint32_t>(kExtras[i]), extras[i]);
    ++version_;
    return true;
}

const FontFace& FontAtlas::face(int pixelSize) {
    // Sizes outside the range share the face at its end: a request for 300 gets the one for 256.
    pixelSize = std::clamp(pixelSize, 4, 256);
    if (auto it = faces_.find(pixelSize); it != faces_.end()) return it->second;
    FontFace f;
    if (!bake(pixelSize, f)) {
        log().debug("glyph atlas full; starting it again for {} px", pixelSize);
        restart();
        f = {};
        // Failing on an empty atlas means the size can never fit, so trying again would be
        // pointless.
        if (!bake(pixelSize, f)) throw std::runtime_error("text size too large for the glyph atlas");
    }
    return faces_.emplace(pixelSize, std::move(f)).first->second;
}

float FontAtlas::kerning(const FontFace& f, uint32_t a, uint32_t b) const {
    const float scale = stbtt_ScaleForMappingEmToPixels(&impl_->info, static_cast<float>(f.pixelSize));
    return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(a), static_cast<int>(b))) *
           scale;
}

float measure(const FontAtlas& atlas, const FontFace& f, const std::vector<uint32_t>& cps, std::size_t begin,
              std::size_t end) {
    float w = 0;
    for (std::size_t i = begin; i < end; ++i) {
        w += f.glyph(cps[i]).advance;
        // Kerning is counted only between pairs inside the range, so a line's width does not
        // depend on the character after it.
        if (i + 1 < end) w += atlas.kerning(f, cps[i], cps[i + 1]);
    }
    return w;
}

// Fills each line greedily and breaks at the last space that fitted. With advances of 10 and a
// width of 35, "ab cd" overflows at 'c' (40), so the lines are [0, 2) and [3, 5). Empty text gives
// one empty line, and so does the end of a text after a final newline.
std::vector<TextLine> wrapText(const FontAtlas& atlas, const FontFace& f, const std::vector<uint32_t>& cps,
                               float maxWidth) {
    constexpr auto kNone = static_cast<std::size_t>(-1);
    const std::size_t n = cps.size();
    std::vector<TextLine> lines;
    std::size_t i = 0;
    while (true) {
        const std::size_t start = i;
        std::size_t lastSpace = kNone;
        std::size_t j = start;
        float w = 0;
        for (; j < n && cps[j] != '\n'; ++j) {
            const float adv = f.glyph(cps[j]).advance;
            // A space never breaks the line, as it is trimmed if it ends up last. The `j > start`
            // test lets at least one character through however narrow the width, without which the
            // outer loop would never advance.
            if (cps[j] != ' ' && j > start && w + adv > maxWidth + 0.5f) break;
            if (cps[j] == ' ') lastSpace = j;
            w += adv;
        }
        std::size_t end = j, next = j;
        bool soft = false, cut = false;
        if (j < n && cps[j] == '\n') {
            next = j + 1;
        } else if (j < n) {
            soft = true;
            if (lastSpace != kNone && lastSpace > start)
                end = lastSpace;
            else
                cut = true;
            next = end;
        }
        // The width is measured after trimming, so trailing spaces do not push centred or
        // right-aligned text aside.
        std::size_t trimmed = end;
        while (trimmed > start && cps[trimmed - 1] == ' ') --trimmed;
        lines.push_back({start, trimmed, measure(atlas, f, cps, start, trimmed), cut});
        if (j >= n) break;
        // Spaces are skipped only after a wrap; those following a typed newline stay as
        // indentation.
        if (soft)
            while (next < n && cps[next] == ' ') ++next;
        i = next;
    }
    return lines;
}

}  // namespace cs::render
