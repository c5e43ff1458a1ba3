// The runner's --static: cross-scene statics set before the first scene, so a screen that needs
// an earlier scene's outcome can be reached on its own; bad names and values are refused.
#include <gtest/gtest.h>

#include "support/sim_fixture.h"

namespace cs::test {

// The --static values stand in for what a played level would have left, so the screen takes its
// winning branch although Game_Play never ran.
TEST(StaticsTest, TheLevelEndIsReachedAsWonWithoutPlayingALevel) {
    RunResult r =
        runCurbside({"sim", "--scene", "End level screen", "--set", "SelectMode=i:2", "--set", "SelectLevel=i:3",
                     "--set", "TotalCash=i:300", "--static", "GameManager.is_complete=true", "--static",
                     "GameManager.i_score=500", "--static", "GameManager.i_time=12.5", "--run", "1", "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto d = r.dump();
    EXPECT_TRUE(object(d, "level_complete")["shown"]);
    EXPECT_FALSE(object(d, "level_fail")["shown"]);
    // The win adds the score to the cash, 300 + 500 = 800, and HighestLevel, which the command
    // line leaves unset, takes the selected level 3.
    EXPECT_EQ(d["store"]["TotalCash"]["value"], 800);
    EXPECT_EQ(d["store"]["HighestLevel"]["value"], 3);
    EXPECT_EQ(d["statics"]["GameManager.i_score"], 500);
    EXPECT_EQ(d["statics"]["GameManager.i_time"], 12.5);
    // Without them the same screen is a loss that pays nothing.
    RunResult lost = runCurbside({"sim", "--scene", "End level screen", "--set", "SelectMode=i:2", "--set",
                                  "SelectLevel=i:3", "--set", "TotalCash=i:300", "--run", "1", "--dump"});
    // Only the --static options differ from the run above, so the loss and the unchanged 300 come
    // from the statics' starting values.
    ASSERT_EQ(lost.exitCode, 0) << lost.err;
    EXPECT_TRUE(object(lost.dump(), "level_fail")["shown"]);
    EXPECT_EQ(lost.dump()["store"]["TotalCash"]["value"], 300);
}

TEST(StaticsTest, TheMainMenuOpensOnTheLevelsAfterANextPress) {
    RunResult r = runCurbside({"sim", "--scene", "Main_menu screen", "--set", "gameplay_intro=i:5", "--static",
                               "main_UI.isFromNext=true", "--run", "1", "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto d = r.dump();
    EXPECT_TRUE(object(d, "level_selection_panel")["shown"]);
    EXPECT_FALSE(object(d, "main_menu_panel")["shown"]);
    // Set to true on the command line and false by the end of the run: the flag works once, and
    // opening the menu uses it up.
    EXPECT_EQ(d["statics"]["main_UI.isFromNext"], false) << "the menu takes the flag";
}

TEST(StaticsTest, UnknownStaticsAndBadValuesGetOneLineAndExitCodeTwo) {
    // In order: an unknown field, an unknown class, no class, no "=", a bool given as 1, an empty
    // value, a fraction for an int, one more than the largest 32-bit int, no number at all, and a
    // number past a float's range.
    const char* bad[] = {"GameManager.no_such_field=1", "NoSuchClass.is_complete=true",   "is_complete=true",
                         "GameManager.is_complete",     "GameManager.is_complete=1",      "GameManager.is_complete=",
                         "GameManager.i_score=5.5",     "GameManager.i_score=2147483648", "GameManager.i_time=abc",
                         "GameManager.i_time=1e39"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Both commands take --static, so both must refuse it alike.
        for (const char* cmd : {"sim", "bot"}) {
            RunResult r = runCurbside({cmd, "--static", text});
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            // The line has to name the option at fault, since a command line may carry several.
            EXPECT_NE(r.err.find("--static"), std::string::npos) << r.err;
        }
    }
}

}  // namespace cs::test
