#include <gtest/gtest.h>

#include "support/sim_fixture.h"

namespace cs::test {

TEST(SimTest, BadInputGetsOneLineAndExitCodeTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"sim", "--scene", "No such scene"},
        {"sim", "--set", "SelectLevel=5"},
        {"sim", "--set", "SelectLevel=i:five"},
        {"sim", "--set", "=i:1"},
        {"sim", "--at", "soon:click:ok_btn"},
        {"sim", "--at", "1:explode"},
        {"sim", "--at", "1:slider:slider"},
        {"sim", "--network", "maybe"},
        {"sim", "--run", "-3"},
        {"sim", "--bogus"},
        {"sim", "--scene", "Game_Play", "--at", "0.5:click:no_such_button", "--run", "1"},
        {"sim", "--scene", "Game_Play", "--at", "0.5:click:weightText", "--run", "1"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        RunResult r = runCurbside(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

TEST(SimTest, CareerLevelRunsItsCountdownAndPauseFreezesIt) {
    RunResult r = runCurbside({"sim", "--scene", "Game_Play", "--set", "SelectMode=i:2", "--set", "SelectLevel=i:5",
                               "--at", "4:click:ok_btn", "--at", "10.5:click:pause_btn", "--run", "30", "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto d = r.dump();
    EXPECT_EQ(d["scene"], "Game_Play");
    EXPECT_EQ(d["timeScale"], 0);
    EXPECT_EQ((*findObject(d, "t_time"))["text"], "14:53") << "six and a half seconds of countdown before the pause";
    EXPECT_EQ(d["statics"]["GameManager.i_totalWeight"], 1800);
    EXPECT_EQ(d["store"]["SelectLevel"]["value"], 5);
    EXPECT_EQ(d["store"]["SelectLevel"]["type"], "int");
    EXPECT_TRUE((*findObject(d, "pause_panel"))["shown"]);
    std::vector<std::string> names;
    for (const auto& e : d["events"]) names.push_back(e["name"]);
    EXPECT_EQ(names, std::vector<std::string>{"gamePlay_pause"});
    ASSERT_FALSE(d["scenes"].empty());
    EXPECT_EQ(d["scenes"][0]["name"], "Game_Play");
}

TEST(SimTest, CountdownRunningOutLoadsTheLevelEnd) {
    // Level 2 has 480 s: after OK at 4 s the level is lost a little after 484 s.
    RunResult r = runCurbside({"sim", "--scene", "Game_Play", "--set", "SelectMode=i:2", "--set", "SelectLevel=i:2",
                               "--at", "4:click:ok_btn", "--network", "off", "--run", "486", "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto d = r.dump();
    EXPECT_EQ(d["scene"], "End level screen");
    EXPECT_EQ(d["statics"]["GameManager.is_complete"], false);
    ASSERT_EQ(d["scenes"].size(), 2u);
    EXPECT_NEAR(d["scenes"][1]["realTime"].get<double>(), 484.0, 0.1);
}

TEST(SimTest, DataDirKeepsTheSavedGameBetweenRuns) {
    const auto dir = std::filesystem::temp_directory_path() / ("curbside-sim-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ASSERT_EQ(runCurbside({"sim", "--data-dir", dir.string(), "--set", "TotalCash=i:750", "--set", "MusicVolume=f:0.25",
                           "--set", "LastRewardTime=s:yesterday"})
                  .exitCode,
              0);
    RunResult r = runCurbside({"sim", "--data-dir", dir.string(), "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto d = r.dump();
    EXPECT_EQ(d["store"]["TotalCash"]["value"], 750);
    EXPECT_EQ(d["store"]["MusicVolume"]["value"], 0.25);
    EXPECT_EQ(d["store"]["LastRewardTime"]["value"], "yesterday");
    EXPECT_TRUE(std::filesystem::exists(dir / "savegame.db"));
    std::filesystem::remove_all(dir);
}

}  // namespace cs::test
