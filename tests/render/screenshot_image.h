#pragma once
// A screenshot the game wrote (`curbside --screenshot`), read back for the tests that look at
// what a player sees: pixels, and shares of pixels in rectangles given in canvas units (the
// 1280x720 canvas scaled to fit the window, from its top-left corner).
#include <stb_image.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace cs::testing {

struct ScreenshotImage {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;  // empty when the file could not be read
    float s = 1;                          // canvas units to pixels
    float screenW = 1280, screenH = 720;  // the window in canvas units
    struct Px {
        int r, g, b;
    };
    Px at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // The share of pixels of a canvas rectangle that pass `pred`.
    template <class F>
    double share(float cx, float cy, float cw, float ch, F pred) const {
        const int x0 = static_cast<int>(cx * s), y0 = static_cast<int>(cy * s);
        const int x1 = std::min(w, static_cast<int>((cx + cw) * s));
        const int y1 = std::min(h, static_cast<int>((cy + ch) * s));
        int n = 0, all = 0;
        for (int y = std::max(0, y0); y < y1; ++y)
            for (int x = std::max(0, x0); x < x1; ++x, ++all)
                if (pred(at(x, y))) ++n;
        return all ? static_cast<double>(n) / all : 0;
    }

    static ScreenshotImage load(const std::filesystem::path& p) {
        ScreenshotImage img;
        int n = 0;
        unsigned char* data = stbi_load(p.string().c_str(), &img.w, &img.h, &n, 3);
        if (!data) return img;
        img.rgb.assign(data, data + static_cast<std::size_t>(img.w) * img.h * 3);
        stbi_image_free(data);
        img.s = std::min(img.w / 1280.f, img.h / 720.f);
        img.screenW = img.w / img.s;
        img.screenH = img.h / img.s;
        return img;
    }
};

}  // namespace cs::testing
