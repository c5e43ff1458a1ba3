// The window opens as the player left it unless the command line says otherwise, and only a
// size a window can have is kept.
#include "window_prefs.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/sim_fixture.h"

#ifdef CURBSIDE_HAS_RENDER
#include <fstream>

#include "render/display.h"
#endif

namespace cs::test {

TEST(WindowPrefsTest, TheCommandLineThenTheSavedWindowThenTheDefault) {
    struct Case {
        const char* what;
        int savedW, savedH, savedFull;
        app::WindowShape asked;
        bool sizeGiven;
        app::WindowShape want;
    };
    const Case cases[] = {
        {"nothing saved", 0, 0, 0, {1280, 720, false}, false, {1280, 720, false}},
        {"saved window", 1000, 600, 1, {1280, 720, false}, false, {1000, 600, true}},
        {"--size wins", 1000, 600, 0, {800, 500, false}, true, {800, 500, false}},
        {"--fullscreen wins", 1000, 600, 0, {1280, 720, true}, false, {1000, 600, true}},
        {"saved size too small", 10, 600, 0, {1280, 720, false}, false, {1280, 720, false}},
        {"saved size too large", 1000, 99999, 0, {1280, 720, false}, false, {1280, 720, false}},
        {"saved fullscreen not a flag", 0, 0, 7, {1280, 720, false}, false, {1280, 720, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SavedState s;
        if (c.savedW) s.setInt(app::kWindowWidthKey, c.savedW);
        if (c.savedH) s.setInt(app::kWindowHeightKey, c.savedH);
        if (c.savedFull) s.setInt(app::kWindowFullscreenKey, c.savedFull);
        const app::WindowShape got = app::windowToOpen(s, c.asked, c.sizeGiven);
        EXPECT_EQ(got.width, c.want.width);
        EXPECT_EQ(got.height, c.want.height);
        EXPECT_EQ(got.fullscreen, c.want.fullscreen);
    }
}

TEST(WindowPrefsTest, KeepsWindowedSizesAndTheFullscreenChoice) {
    SavedState s;
    app::keepWindowSize(s, 1024, 768);
    app::keepWindowSize(s, 0, 768);       // a window being torn down
    app::keepWindowSize(s, 1024, 20000);  // no such window
    EXPECT_EQ(s.getInt(app::kWindowWidthKey, 0), 1024);
    EXPECT_EQ(s.getInt(app::kWindowHeightKey, 0), 768);
    app::keepFullscreen(s, true);
    EXPECT_EQ(s.getInt(app::kWindowFullscreenKey, 0), 1);
    app::keepFullscreen(s, false);
    EXPECT_EQ(s.getInt(app::kWindowFullscreenKey, -1), 0);
}

#ifdef CURBSIDE_HAS_RENDER
namespace {

// The size ("1000x500") of the window a short run with these arguments opens, read off its
// screenshot in `dir`.
std::string screenshotSize(std::vector<std::string> args, const std::filesystem::path& dir,
                           const std::string& prefix) {
    const auto png = dir / "shot.png";
    std::filesystem::remove(png);
    args.insert(args.end(), {"--data-dir", dir.string(), "--ads", "none", "--run", "0.2", "--screenshot", png.string()});
    EXPECT_EQ(runProgram(CURBSIDE_BINARY, args, prefix).exitCode, 0);
    // A PNG's size: big-endian width and height right after its IHDR tag.
    std::ifstream in(png, std::ios::binary);
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    auto be = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    return std::to_string(be(16)) + "x" + std::to_string(be(20));
}

}  // namespace

TEST(WindowPrefsTest, TheWindowOpensAtTheSavedSize) {
    if (!std::getenv("DISPLAY") && !testing::haveXvfbRun()) GTEST_SKIP() << "no display, no xvfb-run";
    std::string tmpl = (std::filesystem::temp_directory_path() / "curbside-window-XXXXXX").string();
    const std::filesystem::path dir = mkdtemp(tmpl.data());
    const std::string prefix = std::getenv("DISPLAY") ? "" : testing::xvfbPrefix();
    auto shotSize = [&](std::vector<std::string> args) { return screenshotSize(std::move(args), dir, prefix); };
    EXPECT_EQ(shotSize({"--set", "WindowWidth=i:1000", "--set", "WindowHeight=i:500"}), "1000x500");
    EXPECT_EQ(shotSize({}), "1000x500") << "kept from the run before";
    EXPECT_EQ(shotSize({"--size", "854x480"}), "854x480");
    std::filesystem::remove_all(dir);
}

// A new player on a 1024x768 screen: the first window fits it (the 1280x720 default would hang
// over both sides, the HUD's corners off screen), as does a size kept from a larger screen; a
// size asked for on the command line is taken as asked.
TEST(WindowPrefsTest, AWindowNobodyAskedTheSizeOfFitsTheScreen) {
    if (std::getenv("DISPLAY")) GTEST_SKIP() << "needs a 1024x768 screen of its own";
    if (!testing::haveXvfbRun()) GTEST_SKIP() << "no xvfb-run";
    const std::string prefix = "xvfb-run -a -s \"-screen 0 1024x768x24\" ";
    const struct {
        const char* what;
        std::vector<std::string> args;
        const char* size;
    } cases[] = {
        {"the default", {}, "1024x576"},
        {"kept from a larger screen", {"--set", "WindowWidth=i:2000", "--set", "WindowHeight=i:1000"}, "1024x512"},
        {"kept and fitting", {"--set", "WindowWidth=i:800", "--set", "WindowHeight=i:600"}, "800x600"},
        {"asked for", {"--size", "1280x720"}, "1280x720"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string tmpl = (std::filesystem::temp_directory_path() / "curbside-window-XXXXXX").string();
        const std::filesystem::path dir = mkdtemp(tmpl.data());
        EXPECT_EQ(screenshotSize(c.args, dir, prefix), c.size);
        std::filesystem::remove_all(dir);
    }
}
#endif

}  // namespace cs::test
