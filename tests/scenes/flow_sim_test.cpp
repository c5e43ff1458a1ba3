// The scenes around a level seen from outside, through the `curbside sim` runner.
#include <gtest/gtest.h>

#include "support/sim_fixture.h"

namespace cs::test {

namespace {

// Names and load times of the scenes a run went through.
std::vector<std::pair<std::string, double>> scenesOf(const nlohmann::json& d) {
    std::vector<std::pair<std::string, double>> out;
    for (const auto& s : d["scenes"]) out.emplace_back(s["name"], s["realTime"]);
    return out;
}

std::vector<std::string> eventsOf(const nlohmann::json& d) {
    std::vector<std::string> out;
    for (const auto& e : d["events"]) out.push_back(e["name"]);
    return out;
}

const nlohmann::json& objectOrNone(const nlohmann::json& d, const std::string& name) {
    // Static because the function returns a reference: a local object would be gone before the
    // caller read it.
    static const nlohmann::json none = nlohmann::json::object();
    const nlohmann::json* o = findObject(d, name);
    return o ? *o : none;
}

}  // namespace

TEST(FlowSimTest, AFirstStartAcceptsConsentAndReachesTheMenuThroughTheSplash) {
    RunResult r = runCurbside({"sim", "--at", "0.5:click:onYesClick_btn", "--run", "11", "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto d = r.dump();
    const auto scenes = scenesOf(d);
    // An ASSERT, since the lines below index the list and must not run when it is shorter.
    ASSERT_EQ(scenes.size(), 3u);
    EXPECT_EQ(scenes[0].first, "GDPR");
    EXPECT_EQ(scenes[1].first, "Splash");
    EXPECT_EQ(scenes[2].first, "Main_menu screen");
    // Measured from one load to the next, so the moment of the consent click does not enter into
    // the ten seconds.
    EXPECT_NEAR(scenes[2].second - scenes[1].second, 10.0, 0.05);
    EXPECT_EQ(d["store"]["result_gdpr"]["value"], 1);
    EXPECT_EQ(d["store"]["result_gdpr_sdk"]["value"], 1);
    EXPECT_EQ(d["store"]["gameplay_intro"]["value"], 0);
}

TEST(FlowSimTest, ARefusalStaysOnTheConsentScreenAndStoresNo) {
    // The run goes on for 1.5 s after the press, time in which a wrongly started scene change
    // could show.
    RunResult r = runCurbside({"sim", "--at", "0.5:click:onNoClick_btn", "--run", "2", "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto d = r.dump();
    EXPECT_EQ(d["scene"], "GDPR");
    EXPECT_EQ(d["store"]["result_gdpr"]["value"], 0);
    EXPECT_EQ(d["store"]["result_gdpr_sdk"]["value"], 0);
}

TEST(FlowSimTest, ALostLevelShowsTheFailPanelAndRetryPlaysItAgainTenSecondsLater) {
    // Both runs start from these same settings, so the retry is pressed on the very screen the
    // first run checked.
    const std::vector<std::string> base = {
        "sim",   "--scene",        "End level screen", "--set", "SelectMode=i:2", "--set", "SelectLevel=i:4",
        "--set", "TotalCash=i:300"};
    auto args = base;
    args.insert(args.end(), {"--run", "0.5", "--dump"});
    RunResult shown = runCurbside(args);
    ASSERT_EQ(shown.exitCode, 0) << shown.err;
    const auto s = shown.dump();
    EXPECT_EQ(objectOrNone(s, "level_fail")["shown"], true);
    EXPECT_EQ(objectOrNone(s, "level_complete")["shown"], false);
    // The level number is padded to two digits: SelectLevel 4 reads "04".
    EXPECT_EQ(objectOrNone(s, "t_levelf")["text"], "04");
    EXPECT_EQ(objectOrNone(s, "t_totalCoins")["text"], "300");

    // Starting again from the base drops the first run's --run and --dump, which would otherwise
    // stand beside the new ones.
    args = base;
    args.insert(args.end(), {"--at", "1:click:retry_btn", "--run", "12", "--dump"});
    RunResult r = runCurbside(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto d = r.dump();
    const auto scenes = scenesOf(d);
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1].first, "Game_Play");
    // The press at 1 s plus the ten second wait gives 11 s, and the run of 12 s leaves one second
    // to spare.
    EXPECT_NEAR(scenes[1].second, 11.0, 0.05);
    EXPECT_EQ(d["store"]["TotalCash"]["value"], 300);
    EXPECT_EQ(d["store"]["SelectLevel"]["value"], 4);
    // Comparing the whole list also fails on an extra event or on the same one sent twice.
    EXPECT_EQ(eventsOf(d), std::vector<std::string>{"gameplay_retry"});
}

TEST(FlowSimTest, TheInterstitialOfAWayOutHoldsTheCoverUntilTheAdIsClosed) {
    // The press comes at 1 s and the ad closes at 4 s, so the menu is due at 1 + 3 + 10 = 14 s. A
    // wait that kept running under the ad would load it at 11 s, far outside the tolerance.
    RunResult r =
        runCurbside({"sim", "--ads", "ready", "--scene", "End level screen", "--set", "SelectMode=i:2", "--set",
                     "SelectLevel=i:4", "--at", "1:click:menu_btn", "--at", "4:ad:close", "--run", "15", "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto d = r.dump();
    // Stays false when no interstitial was shown. With several, the last show record decides,
    // because the loop assigns the result and does not combine it.
    bool shownAtPress = false;
    for (const auto& rec : d["ads"]["records"])
        if (rec["format"] == "interstitial" && rec["event"] == "show")
            shownAtPress = std::abs(rec["realTime"].get<double>() - 1.0) < 0.05;
    EXPECT_TRUE(shownAtPress);
    const auto scenes = scenesOf(d);
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1].first, "Main_menu screen");
    // The game stood still while the ad covered it: 10 s of play after the 3 s of the ad.
    EXPECT_NEAR(scenes[1].second, 14.0, 0.1);
}

TEST(FlowSimTest, SkippingTheIntroReachesTheMenuTenSecondsAfterConfirming) {
    RunResult r = runCurbside({"sim", "--scene", "Game_intro", "--at", "7:click:skipBtn", "--at",
                               "8:click:Continue_btn", "--run", "19", "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto d = r.dump();
    const auto scenes = scenesOf(d);
    ASSERT_EQ(scenes.size(), 2u);
    EXPECT_EQ(scenes[1].first, "Main_menu screen");
    // Counted from the confirmation at 8 s, not from the skip at 7 s, which would give 17 s.
    EXPECT_NEAR(scenes[1].second, 18.0, 0.05);
}

TEST(FlowSimTest, APlayerReachesPlayFromTheFirstSceneThroughTheIntroAndTheModeSelection) {
    // Each click has to fall after the scene that holds its button has loaded. Confirming at 30 s
    // brings the menu back ten seconds later, at 40 s, so the mode is pressed at 41 s. Moving one
    // click earlier or later means shifting those after it and the length of the run.
    RunResult r = runCurbside({"sim", "--at", "0.5:click:onYesClick_btn", "--at", "12:click:play_btn", "--at",
                               "29:click:skipBtn", "--at", "30:click:Continue_btn", "--at",
                               "41:click:modeSelection_btn[1]", "--run", "52", "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto d = r.dump();
    std::vector<std::string> names;
    // Load times are left out here; only the order of the scenes matters, and the menu must appear
    // both before and after the intro.
    for (const auto& [name, at] : scenesOf(d)) names.push_back(name);
    EXPECT_EQ(names, (std::vector<std::string>{"GDPR", "Splash", "Main_menu screen", "Game_intro", "Main_menu screen",
                                               "Game_Play"}));
    EXPECT_EQ(d["store"]["SelectMode"]["value"], 1);
}

}  // namespace cs::test
