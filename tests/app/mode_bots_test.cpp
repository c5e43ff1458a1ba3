// The bot beyond the career, through the built game: it parks every parking level, plays the
// chase and the zigzag runs to their end on fixed seeds, and walks a new player's way from the
// consent screen through two career levels back to the main menu.
#include <gtest/gtest.h>

#include "support/sim_fixture.h"

namespace cs::test {

namespace {

// A missing key reads as 0, so a check against 0 passes whether the run stored 0 or never wrote
// the key. The contains test has to come first: the dump is const, and indexing a const json
// object by an absent key is undefined.
int storedInt(const nlohmann::json& dump, const std::string& key) {
    return dump["store"].contains(key) ? dump["store"][key]["value"].get<int>() : 0;
}

// Keeps the order of the dump and its repeats, so a scene entered twice appears twice.
std::vector<std::string> sceneNames(const nlohmann::json& dump) {
    std::vector<std::string> out;
    for (const auto& s : dump["scenes"]) out.push_back(s["name"]);
    return out;
}

}  // namespace

// The parameter is the number on the level's button, counted from 1, not the level index.
class ParkingBotTest : public ::testing::TestWithParam<int> {};

TEST_P(ParkingBotTest, ParksTheLevelOfTheButtonWithoutABarrierHit) {
    const int n = GetParam();
    RunResult r = runCurbside({"bot", "--parking", std::to_string(n), "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("parking level " + std::to_string(n) + ": parked"), std::string::npos) << r.err;
    const auto d = r.dump();
    EXPECT_EQ(d["scene"], "ParkingMode");
    // Button 1 expects index 0 and button 20 expects 19. For button 1 an absent key passes as
    // well, since storedInt reads it as 0.
    EXPECT_EQ(storedInt(d, "parkingLevel"), n - 1) << "the button's number is the level index + 1";
    EXPECT_EQ(object(d, "player")["hitCount"], 0);
    // Level 20 is the last one and ends on a panel of its own; levels 1 to 19 share the other.
    EXPECT_TRUE(object(d, n == 20 ? "FinalCompletePanel" : "levelCompletePanel")["shown"]);
    EXPECT_FALSE(object(d, "levelFailPanel")["shown"]);
    EXPECT_EQ(storedInt(d, "TotalCash"), 200);
}

// The end of Range is exclusive, so this runs buttons 1 to 20. A new level needs a higher end here
// and a new number in the last-level check of the test.
INSTANTIATE_TEST_SUITE_P(EveryLevel, ParkingBotTest, ::testing::Range(1, 21));

// A run to its end on a fixed seed: the score goes into "Money" and the scene's best score, the
// same seed plays the same run again, and the bot outlives a player who lets go at once.
struct MiniGameCase {
    std::string mode;
    std::string scene;
    std::string seed;
    std::string highScoreKey;
    std::string endScreen;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// MiniGameCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const MiniGameCase& c, std::ostream* os) { *os << c.mode << " " << c.scene; }

class MiniGameBotTest : public ::testing::TestWithParam<MiniGameCase> {};

TEST_P(MiniGameBotTest, PlaysARunToItsEndAndTheScoreRaisesTheMoney) {
    const MiniGameCase& c = GetParam();
    // Money starts at 250 rather than 0 so that adding the score can be told from overwriting the
    // balance: a score of 400 must leave 650, not 400. No best score is set, so the run's own
    // score has to become the best.
    const std::vector<std::string> args{"bot",  c.mode,  "--scene",     c.scene, "--seed",
                                        c.seed, "--set", "Money=i:250", "--dump"};
    RunResult r = runCurbside(args);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto d = r.dump();
    EXPECT_EQ(d["scene"], c.scene);
    EXPECT_TRUE(object(d, c.endScreen)["shown"]);
    const int score = object(d, c.mode == "--chase" ? "ECCGameController" : "ZIRGameController")["score"];
    // A floor on the score, so that a run which ends almost at once cannot pass on matching sums
    // alone.
    EXPECT_GT(score, 300);
    EXPECT_EQ(storedInt(d, "Money"), 250 + score);
    EXPECT_EQ(storedInt(d, c.highScoreKey), score);
    EXPECT_NE(r.err.find("score " + std::to_string(score)), std::string::npos) << r.err;

    // Compares the whole standard output, so a difference in any dumped value fails, not just one
    // in the score.
    EXPECT_EQ(runCurbside(args).out, r.out) << "the same seed, the same run";

    // Built on the same arguments, seed included, so the moment of letting go is the only thing
    // that differs between the two runs.
    auto idle = args;
    idle.insert(idle.end(), {"--let-go", "0"});
    RunResult letGo = runCurbside(idle);
    ASSERT_EQ(letGo.exitCode, 0) << letGo.err;
    EXPECT_LT(letGo.dump()["time"].get<double>(), d["time"].get<double>() / 2) << "hands off, the run ends much sooner";
}

// The scene becomes the test's name suffix, so each scene may appear once here and must consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    BothScenesOfEach, MiniGameBotTest,
    ::testing::Values(MiniGameCase{"--chase", "CarChaseGame", "11", "CarChaseGameHighScore", "gameOverCanvas"},
                      MiniGameCase{"--chase", "CarChaseGame2", "12", "CarChaseGame2HighScore", "gameOverCanvas"},
                      MiniGameCase{"--zigzag", "CS_Game", "13", "CS_Game_HighScore", "gameOverCanvas"},
                      // 5000 points win this one.
                      MiniGameCase{"--zigzag", "CS_Game2", "14", "CS_Game2_HighScore", "victoryCanvas"}),
    [](const auto& info) { return info.param.scene; });

TEST(JourneyBotTest, ANewPlayerGoesFromTheConsentScreenThroughTwoLevelsBackToTheMenu) {
    // The same journey must come out with either ads setting: the scene list and the stored values
    // below do not depend on it.
    for (const char* ads : {"none", "ready"}) {
        SCOPED_TRACE(ads);
        RunResult r = runCurbside({"bot", "--journey", "--ads", ads, "--dump"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto d = r.dump();
        // Compared as a whole and in order, so an extra or skipped scene fails. The two pairs of
        // Game_Play and End level screen are the two career levels.
        EXPECT_EQ(sceneNames(d), (std::vector<std::string>{"GDPR", "Splash", "Main_menu screen", "Game_intro",
                                                           "Main_menu screen", "Game_Play", "End level screen",
                                                           "Game_Play", "End level screen", "Main_menu screen"}));
        EXPECT_EQ(d["scene"], "Main_menu screen");
        EXPECT_EQ(storedInt(d, "HighestLevel"), 2);
        EXPECT_EQ(storedInt(d, "TotalCash"), 1000);
        EXPECT_EQ(storedInt(d, "SelectMode"), 2) << "career, as the mode selection wrote it";
        EXPECT_EQ(storedInt(d, "result_gdpr"), 1) << "consent given on the first screen";
        EXPECT_TRUE(object(d, "main_menu_panel")["shown"]) << "HOME opens the menu's first page";
    }
}

TEST(ModeBotsTest, RejectsRunsTheGameHasNot) {
    // 0 and 21 lie just outside the valid buttons 1 to 20. The others are a non-number, two modes
    // at once, options that do not go with the mode, scenes of the other mini game and a negative
    // time.
    const std::vector<std::vector<std::string>> cases = {
        {"bot", "--parking", "0"},
        {"bot", "--parking", "21"},
        {"bot", "--parking", "x"},
        {"bot", "--chase", "--zigzag"},
        {"bot", "--journey", "--level", "3"},
        {"bot", "--parking", "2", "--free"},
        {"bot", "--parking", "2", "--truck", "1"},
        {"bot", "--chase", "--scene", "CS_Game"},
        {"bot", "--zigzag", "--scene", "CarChaseGame"},
        {"bot", "--parking", "3", "--scene", "ParkingMode"},
        {"bot", "--zigzag", "--let-go", "-1"},
    };
    for (const auto& args : cases) {
        std::string line;
        for (const auto& a : args) line += a + " ";
        SCOPED_TRACE(line);
        RunResult r = runCurbside(args);
        EXPECT_EQ(r.exitCode, 2);
        // Counting line breaks demands exactly one line of error text, so neither silence nor a
        // long usage text passes.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
}

}  // namespace cs::test
