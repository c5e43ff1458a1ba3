// Screenshots of the real game through `curbside --screenshot`: the start of a career level at
// two window sizes shows the instruction panel and the HUD over a drawn city (that the truck is
// among what is drawn, render_test checks in-process).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "display.h"
#include "screenshot_image.h"

namespace {

using Image = cs::testing::ScreenshotImage;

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
        const Image img = Image::load(file);
        ASSERT_FALSE(img.rgb.empty()) << file;
        EXPECT_EQ(std::to_string(img.w) + "x" + std::to_string(img.h), size);

        std::set<int> colours;
        for (std::size_t i = 0; i < img.rgb.size(); i += 3)
            colours.insert(img.rgb[i] << 16 | img.rgb[i + 1] << 8 | img.rgb[i + 2]);
        EXPECT_GT(colours.size(), 1000u);

        // The HUD panels down the left (coins, level, weight): dark, with light text on them.
        for (float y : {80.f, 136.f}) {
            EXPECT_GT(img.share(16, y, 220, 48, hudDark), 1.0 / 2) << y;
            EXPECT_GT(img.share(16, y, 220, 48, textLight), 1.0 / 40) << y;
        }
        // The instruction panel high in the middle, under the clock: its gold title and lines of
        // light text.
        EXPECT_GT(img.share(260, 90, 760, 56, titleGold), 1.0 / 100);
        EXPECT_GT(img.share(300, 146, 680, 110, textLight), 1.0 / 30);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
