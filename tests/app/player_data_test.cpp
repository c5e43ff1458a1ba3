// The player's saved game lives in their data folder from one window start to the next; the
// headless runner never touches it.
#include "player_data.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/sim_fixture.h"

#ifdef CURBSIDE_HAS_RENDER
#include "render/display.h"
#endif

namespace cs::test {

TEST(PlayerDataTest, TheFolderFollowsXdgDataHomeThenHome) {
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::filesystem::path> want;
    };
    const Case cases[] = {
        {"/data/x", "/home/p", "/data/x/curbside"},
        {nullptr, "/home/p", "/home/p/.local/share/curbside"},
        {"", "/home/p", "/home/p/.local/share/curbside"},
        {"relative/dir", "/home/p", "/home/p/.local/share/curbside"},  // relative: ignored
        {nullptr, "", std::nullopt},
        {nullptr, "not/absolute", std::nullopt},
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
        EXPECT_EQ(app::playerDataDir(c.xdg, c.home), c.want);
    }
}

#ifdef CURBSIDE_HAS_RENDER
TEST(PlayerDataTest, TheWindowFindsTheConsentCoinsAndLevelsOfTheLastStart) {
    if (!std::getenv("DISPLAY") && !testing::haveXvfbRun()) GTEST_SKIP() << "no display, no xvfb-run";
    std::string tmpl = (std::filesystem::temp_directory_path() / "curbside-xdg-XXXXXX").string();
    const std::filesystem::path xdg = mkdtemp(tmpl.data());
    const std::string env =
        "env XDG_DATA_HOME=" + shellQuote(xdg.string()) + " " + (std::getenv("DISPLAY") ? "" : testing::xvfbPrefix());
    auto store = [](const RunResult& r, const char* key) { return r.dump()["store"][key]["value"]; };

    // The headless runner plays on a temporary folder of its own.
    ASSERT_EQ(runProgram(CURBSIDE_BINARY, {"sim", "--run", "0.2"}, env).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(xdg / "curbside"));

    // First start: the consent accepted by a click; coins and progress as a won level 1 leaves them.
    RunResult first = runProgram(CURBSIDE_BINARY,
                                 {"--ads", "none", "--at", "0.5:click:onYesClick_btn", "--set", "TotalCash=i:500",
                                  "--set", "HighestLevel=i:1", "--run", "1", "--dump"},
                                 env);
    ASSERT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(store(first, "result_gdpr"), 1);
    EXPECT_TRUE(std::filesystem::is_regular_file(xdg / "curbside" / "savegame.db"));
    EXPECT_TRUE(std::filesystem::is_regular_file(xdg / "curbside" / "curbside.log"));

    // Second start from another folder: the consent screen gives way at once.
    RunResult second = runProgram(CURBSIDE_BINARY, {"--ads", "none", "--run", "0.5", "--dump"}, "cd / && " + env);
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_EQ(store(second, "result_gdpr"), 1);
    EXPECT_EQ(store(second, "TotalCash"), 500);
    EXPECT_EQ(store(second, "HighestLevel"), 1);
    const auto scenes = second.dump()["scenes"];
    ASSERT_GE(scenes.size(), 2u);
    EXPECT_EQ(scenes[1]["name"], "Splash");
    EXPECT_LT(scenes[1]["realTime"].get<double>(), 0.1);
    std::filesystem::remove_all(xdg);
}
#endif

}  // namespace cs::test
