// Runs replay: a seed and a script give the same run, in every scene; the seed of a run started
// without one is printed so it can be replayed.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/sim_fixture.h"

namespace cs::test {

namespace {

// Every scene of the build list, with a script that makes it draw where it draws at all.
struct SceneScript {
    std::string scene;
    // Arguments added after the scene and --dump; each entry brings its own --run length.
    std::vector<std::string> extra;
};

// Built on the first call and kept until the program ends, so references into it, such as those
// scriptFor returns, stay valid.
const std::vector<SceneScript>& sceneScripts() {
    static const std::vector<SceneScript> scripts = {
        {"GDPR", {"--at", "0.5:click:onYesClick_btn", "--run", "3"}},
        {"Splash", {"--run", "3"}},
        {"Main_menu screen", {"--at", "1:click:play_btn", "--run", "3"}},
        {"Game_intro", {"--run", "4"}},
        {"Game_Play",
         {"--set", "SelectMode=i:2", "--set", "SelectLevel=i:3", "--at", "4:click:ok_btn", "--at", "5:axis:Vertical=1",
          "--run", "9"}},
        {"End level screen", {"--set", "SelectMode=i:2", "--at", "1:click:NewMode_btn", "--run", "13"}},
        {"ParkingMode", {"--at", "1:axis:Vertical=1", "--run", "4"}},
        {"Loading", {"--run", "2"}},
        {"CarChaseGame", {"--at", "0.5:click:StartGame_btn", "--at", "3:axis:Horizontal=1", "--run", "14"}},
        {"CarChaseGame2", {"--at", "0.5:click:StartGame_btn", "--at", "5:axis:Horizontal=-1", "--run", "14"}},
        {"CS_Game", {"--at", "3:click:TurnPlayer_btn", "--at", "4:click:TurnPlayer_btn", "--run", "8"}},
        {"CS_Game2", {"--at", "2.5:click:TurnPlayer_btn", "--run", "8"}},
    };
    return scripts;
}

// The scene must be in the table: the search result is dereferenced directly, with no fallback for
// an unknown name.
const SceneScript& scriptFor(const std::string& scene) {
    return *std::find_if(sceneScripts().begin(), sceneScripts().end(),
                         [&](const SceneScript& x) { return x.scene == scene; });
}

// The seed comes as a list so that an empty one leaves the option out altogether, which is how a
// run that draws its own seed is started.
RunResult run(const SceneScript& s, const std::vector<std::string>& seed) {
    std::vector<std::string> args{"sim", "--scene", s.scene, "--dump"};
    args.insert(args.end(), s.extra.begin(), s.extra.end());
    args.insert(args.end(), seed.begin(), seed.end());
    return runCurbside(args);
}

}  // namespace

TEST(ReplayTest, OneSeedAndOneScriptGiveTheSameDumpInEveryScene) {
    for (const SceneScript& s : sceneScripts()) {
        SCOPED_TRACE(s.scene);
        const RunResult a = run(s, {"--seed", "1234"});
        const RunResult b = run(s, {"--seed", "1234"});
        ASSERT_EQ(a.exitCode, 0) << a.err;
        ASSERT_EQ(b.exitCode, 0) << b.err;
        // Shows that the seed really reached the run; two runs that both ignored it could still
        // match each other.
        EXPECT_EQ(a.dump()["seed"], 1234);
        EXPECT_EQ(a.out, b.out);
    }
}

TEST(ReplayTest, AnotherSeedGivesAnotherRunWhereTheGameDraws) {
    for (const char* scene : {"CarChaseGame", "CarChaseGame2", "CS_Game", "CS_Game2"}) {
        SCOPED_TRACE(scene);
        const SceneScript& s = scriptFor(scene);
        const auto a = run(s, {"--seed", "1"}).dump(), b = run(s, {"--seed", "2"}).dump();
        // Only the objects are compared. The dump also holds the seed, so whole dumps would differ
        // even if the seed changed nothing in play.
        EXPECT_NE(a["objects"], b["objects"]) << "other chasers, obstacles and coins, or another road";
    }
    // The level end's mini-game draw: both mini games come up among a few seeds.
    std::set<std::string> drawn;
    for (int seed = 1; seed <= 8; ++seed) {
        const auto d = run(scriptFor("End level screen"), {"--seed", std::to_string(seed)}).dump();
        // Stops the test before the index below if the script did not lead on to exactly one
        // further scene.
        ASSERT_EQ(d["scenes"].size(), 2u);
        drawn.insert(d["scenes"][1]["name"].get<std::string>());
    }
    // Set equality works both ways: each of the two scenes must come up at least once in the eight
    // runs, and no third one may.
    EXPECT_EQ(drawn, (std::set<std::string>{"CS_Game", "CarChaseGame"}));
}

TEST(ReplayTest, ARunWithoutASeedPrintsTheOneItDrewAndThatSeedReplaysIt) {
    const SceneScript& zigzag = scriptFor("CS_Game");
    const RunResult first = run(zigzag, {});
    ASSERT_EQ(first.exitCode, 0) << first.err;
    const auto d = first.dump();
    // The seed covers the full unsigned 64-bit range, so it is read as uint64_t; a signed type
    // would spoil values from 2^63 up.
    ASSERT_TRUE(d["seed"].is_number_unsigned());
    const std::string seed = std::to_string(d["seed"].get<uint64_t>());
    bool logged = false;
    for (const auto& line : d["log"]) logged |= line.get<std::string>().find("--seed " + seed) != std::string::npos;
    EXPECT_TRUE(logged) << "the log says how to replay the run";
    // The entire output must match, so naming the seed on the command line may not change the dump
    // compared with drawing it.
    EXPECT_EQ(run(zigzag, {"--seed", seed}).out, first.out);
}

TEST(ReplayTest, ASeedMustBeAWholeNumberWithinSixtyFourBits) {
    // The long number is 2^64, one more than 64 bits can hold. The empty string checks that a
    // blank value is refused and not read as 0.
    for (const char* bad : {"-1", "x", "1.5", "18446744073709551616", ""}) {
        SCOPED_TRACE(bad);
        for (const char* cmd : {"sim", "bot"}) {
            const RunResult r = runCurbside({cmd, "--seed", bad});
            EXPECT_EQ(r.exitCode, 2);
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
    // 2^64 - 1 is the largest seed accepted. It must come back digit for digit, which a detour
    // through a double would not manage, as that rounds to 2^64.
    EXPECT_EQ(runCurbside({"sim", "--seed", "18446744073709551615", "--dump"}).dump()["seed"], 18446744073709551615ull);
}

}  // namespace cs::test
