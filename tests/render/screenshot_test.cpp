// Screenshots of the real game through `curbside --screenshot`: the start of a career level at
// two window sizes shows the instruction panel and the HUD over a drawn city (that the truck is
// among what is drawn, render_test checks in-process).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "display.h"

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;
    struct Px {
        int r, g, b;
    };
    Px at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
        return {rgb[i], rgb[i + 1], rgb[i + 2]};
    }
    // Pixels in a rectangle given in 1280x720 canvas units (the window keeps that aspect).
    template <class F>
    int count(float cx, float cy, float cw, float ch, F pred) const {
        const float s = static_cast<float>(w) / 1280.f;
        int n = 0;
        for (int y = static_cast<int>(cy * s); y < static_cast<int>((cy + ch) * s) && y < h; ++y)
            for (int x = static_cast<int>(cx * s); x < static_cast<int>((cx + cw) * s) && x < w; ++x)
                if (pred(at(x, y))) ++n;
        return n;
    }
    int area(float cw, float ch) const {
        const float s = static_cast<float>(w) / 1280.f;
        return static_cast<int>(cw * s) * static_cast<int>(ch * s);
    }
};

Image load(const std::filesystem::path& p) {
    Image img;
    int n = 0;
    unsigned char* data = stbi_load(p.string().c_str(), &img.w, &img.h, &n, 3);
    if (!data) return img;
    img.rgb.assign(data, data + static_cast<std::size_t>(img.w) * img.h * 3);
    stbi_image_free(data);
    return img;
}

bool textLight(Image::Px p) { return p.r > 200 && p.g > 200 && p.b > 200; }
// The HUD panels are 72 % opaque near-black: darker than this over anything, even white.
bool hudDark(Image::Px p) { return p.r < 110 && p.g < 110 && p.b < 120; }
bool titleGold(Image::Px p) { return p.r > 220 && p.g > 170 && p.b < 120; }

TEST(RenderScreenshots, TheStartOfACareerLevelIsLegibleAtBothSizes) {
    if (!std::getenv("DISPLAY") && !cs::testing::haveXvfbRun()) GTEST_SKIP() << "no display, no xvfb-run";
    const std::string prefix = std::getenv("DISPLAY") ? "" : cs::testing::xvfbPrefix();
    const auto dir = std::filesystem::temp_directory_path() / ("curbside-shots-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    for (const char* size : {"1280x720", "854x480"}) {
        SCOPED_TRACE(size);
        const auto file = dir / (std::string(size) + ".png");
        const std::string cmd = "SDL_AUDIODRIVER=dummy " + prefix + "'" CURBSIDE_BINARY "'" +
                                " --scene Game_Play --set SelectMode=i:2 --set SelectLevel=i:2 --ads none --run 3" +
                                " --size " + size + " --screenshot '" + file.string() + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        const Image img = load(file);
        ASSERT_FALSE(img.rgb.empty()) << file;
        EXPECT_EQ(std::to_string(img.w) + "x" + std::to_string(img.h), size);

        std::set<int> colours;
        for (std::size_t i = 0; i < img.rgb.size(); i += 3)
            colours.insert(img.rgb[i] << 16 | img.rgb[i + 1] << 8 | img.rgb[i + 2]);
        EXPECT_GT(colours.size(), 1000u);

        // The HUD panels down the left (coins, level, weight): dark, with light text on them.
        for (float y : {80.f, 136.f}) {
            EXPECT_GT(img.count(16, y, 220, 48, hudDark), img.area(220, 48) / 2) << y;
            EXPECT_GT(img.count(16, y, 220, 48, textLight), img.area(220, 48) / 40) << y;
        }
        // The instruction panel in the middle: its gold title and lines of light text.
        EXPECT_GT(img.count(260, 200, 760, 80, titleGold), img.area(760, 80) / 100);
        EXPECT_GT(img.count(300, 290, 680, 110, textLight), img.area(680, 110) / 30);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
