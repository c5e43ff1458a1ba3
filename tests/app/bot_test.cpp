// Playing the city through the built game: the bot wins levels on a fresh saved state, and a
// scripted drive through `curbside sim` picks up a box and unloads it at the yard.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "support/sim_fixture.h"

namespace cs::test {

TEST(BotTest, WinsLevelsOnAFreshSavedStateWithinTheirCountdowns) {
    struct Case {
        std::vector<std::string> args;
        bool countdown;
    };
    const Case cases[] = {{{"--level", "1"}, true},
                          {{"--level", "2"}, true},
                          {{"--level", "30"}, true},
                          {{"--free"}, false},
                          {{"--level", "2", "--ads", "ready"}, true}};
    for (const Case& c : cases) {
        std::vector<std::string> args{"bot", "--dump"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(args[2] + (c.args.size() > 1 ? " " + c.args[1] : ""));
        RunResult r = runCurbside(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        auto d = r.dump();
        EXPECT_EQ(d["scene"], "End level screen");
        EXPECT_EQ(d["statics"]["GameManager.is_complete"], true);
        ASSERT_EQ(d["scenes"].size(), 2u);
        EXPECT_EQ(d["scenes"][0]["name"], "Game_Play");
        if (c.countdown) {
            EXPECT_GT(d["statics"]["GameManager.i_time"].get<double>(), 0) << "won with time left on the clock";
        }
        // Only the menus' choices were written: the truck's capacity is the first-run one.
        EXPECT_FALSE(d["store"].contains("SetTruck1CurrentCapacity"));
        EXPECT_EQ(d["store"]["SelectIem"]["value"], 0);
    }
}

TEST(BotTest, AWonLevelsPayAndUnlockAreSaved) {
    const auto dir = std::filesystem::temp_directory_path() / ("curbside-bot-save-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    RunResult r = runCurbside({"bot", "--level", "1", "--data-dir", dir.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    RunResult after = runCurbside({"sim", "--data-dir", dir.string(), "--dump"});
    ASSERT_EQ(after.exitCode, 0) << after.err;
    auto d = after.dump();
    EXPECT_EQ(d["store"]["HighestLevel"]["value"], 1);
    EXPECT_GT(d["store"]["TotalCash"]["value"].get<int>(), 0);
    std::filesystem::remove_all(dir);
}

TEST(BotTest, ClosesTheGameplayInterstitialLikeAPlayer) {
    RunResult r = runCurbside({"bot", "--level", "2", "--ads", "ready", "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto d = r.dump();
    int shown = 0, hidden = 0;
    for (const auto& rec : d["ads"]["records"])
        if (rec["format"] == "interstitial") {
            shown += rec["event"] == "show";
            hidden += rec["event"] == "hidden";
        }
    EXPECT_GE(shown, 1) << "level 2 lasts beyond the gameplay interstitial at 71 s";
    EXPECT_EQ(hidden, shown);
}

TEST(BotTest, RejectsLevelsAndTrucksTheGameHasNot) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"bot", "--level", "31"},
                                                                  {"bot", "--level", "0"},
                                                                  {"bot", "--truck", "2"},
                                                                  {"bot", "--scene", "Game_Play"}}) {
        SCOPED_TRACE(args[1] + " " + args[2]);
        RunResult r = runCurbside(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

// Free mode, truck 0 with room for 300 kg: walk into the checkpoint, drive straight at the box
// ahead until the front sensor stops the truck, attach, then back straight through the yard's
// west gate onto the drop point behind it.
TEST(BotTest, AScriptedDrivePicksUpUnloadsAndLowersTheTarget) {
    const std::vector<std::string> script = {"sim",
                                             "--scene",
                                             "Game_Play",
                                             "--set",
                                             "SelectMode=i:1",
                                             "--set",
                                             "SetTruck1CurrentCapacity=f:300",
                                             "--at",
                                             "0.5:axis:Vertical=1",
                                             "--at",
                                             "8:axis:Vertical=0",
                                             "--at",
                                             "8:click:DumberAttactButton",
                                             "--at",
                                             "15.5:axis:Vertical=-1",
                                             "--at",
                                             "30:axis:Vertical=0",
                                             "--dump",
                                             "--run"};
    auto runTo = [&](const std::string& t) {
        std::vector<std::string> args = script;
        args.push_back(t);
        RunResult r = runCurbside(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return r.dump();
    };

    // Stopped by the sensor short of the box, Attach offered; the gate still shut.
    auto stopped = runTo("8");
    const auto& truck = object(stopped, "vehicle[0]");
    const auto& box = object(stopped, "freeMode_trash[0]");
    const double gap = truck["position"][0].get<double>() - box["position"][0].get<double>();
    EXPECT_GT(gap, 3.75 + 1.1) << "the truck never touched the box";
    EXPECT_LT(gap, 3.75 + 0.15 + 1.1 + 1.5 + 0.3) << "it stopped within the sensor's reach";
    EXPECT_TRUE(object(stopped, "DumberAttactButton")["shown"]);
    EXPECT_EQ(object(stopped, "door_open")["state"], "Base Layer.closed");

    // The cycle completes 7 s after the press, with the weight capped at the capacity.
    EXPECT_EQ(object(runTo("14.9"), "weightText")["text"], "0/1500");
    auto emptied = runTo("15.1");
    EXPECT_EQ(object(emptied, "weightText")["text"], "300/1500");
    EXPECT_TRUE(object(emptied, "dropText01")["shown"]);

    // Backed through the gate onto the drop point: the hand-over took 300 kg off the target.
    auto unloaded = runTo("45");
    EXPECT_EQ(unloaded["statics"]["GameManager.i_totalWeight"], 1200);
    EXPECT_EQ(unloaded["statics"]["GameManager.is_complete"], false);
    EXPECT_EQ(object(unloaded, "door_open")["state"], "Base Layer.open");
    EXPECT_EQ(object(unloaded, "vehicle[0]")["is_enter"], (nlohmann::json{true, false, false, false}));
    EXPECT_FALSE(object(unloaded, "garbageDropPoints[0]")["shown"]) << "the used point comes back later";
    EXPECT_TRUE(object(unloaded, "garbageThrowAnim[0]")["shown"]);
    EXPECT_EQ(object(unloaded, "weightText")["text"], "300/1500") << "the label waits for the next pickup";
    EXPECT_EQ(unloaded["scene"], "Game_Play");
}

}  // namespace cs::test
