/*
 * Runs the built game as a separate process and judges it from outside: by exit code, the text on
 * stderr and stdout, the JSON of --dump and what is left on disk. Most tests go through
 * runCurbside; those that need a background process, a resource limit or an environment variable
 * build a shell line and read it through popen. A refused command line ends with code 2 and one
 * line of text, a run that plays with code 0. Data folders carry the process id in their name, so
 * test processes running side by side do not share one.
 */
#include <gtest/gtest.h>

#include "support/sim_fixture.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>

namespace cs::test {

TEST(SimTest, BadInputGetsOneLineAndExitCodeTwo) {
    // Most of these fail on the text of an option alone. The last two are well formed and can be
    // refused only once the scene's objects are known, yet they too must leave stdout empty.
    const std::vector<std::vector<std::string>> cases = {
        {"sim", "--run", "nan"},
        {"sim", "--run", "1e308"},
        {"sim", "--run", "1e12"},
        {"sim", "--run", "abc"},
        {"sim", "--run", "inf"},
        {"sim", "--at", "nan:key:Escape"},
        {"sim", "--at", "1e9:key:Escape"},
        {"sim", "--scene", ""},
        {"sim", "--data-dir", ""},
        {"bot", "--level", "3", "--free"},
        {"bot", "--level", "2.5"},
        {"sim", "--scene", "No such scene"},
        {"sim", "--set", "SelectLevel=5"},
        {"sim", "--set", "SelectLevel=i:five"},
        {"sim", "--set", "=i:1"},
        {"sim", "--at", "soon:click:ok_btn"},
        {"sim", "--at", "1:explode"},
        {"sim", "--at", "1:slider:slider"},
        {"sim", "--network", "maybe"},
        {"sim", "--run", "-3"},
        {"sim", "--at", "1:axis:Vertical=1e308"},  // a float cannot hold it
        {"sim", "--at", "1:explode\nnow"},           // the echoed text keeps to one line
        {"sim", "--bogus"},
        {"sim", "--scene", "Game_Play", "--at", "0.5:click:no_such_button", "--run", "1"},
        {"sim", "--scene", "Game_Play", "--at", "0.5:click:weightText", "--run", "1"},
    };
    for (const auto& args : cases) {
        // Names the case in a failure by its option and last word, so a case needs at least two
        // words; the lone --bogus reads "--bogus --bogus".
        SCOPED_TRACE(args[1] + " " + args.back());
        RunResult r = runCurbside(args);
        EXPECT_EQ(r.exitCode, 2);
        // Exactly one newline means the message is ended and not broken up: if "1:explode\nnow"
        // were echoed as it stands, the count would be 2.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty()) << "refused before any work";
    }
}

// The messages say what is wrong, with the bound when there is one.
TEST(SimTest, RefusalsSayWhatIsWrong) {
    // Each command line is paired with a fragment of its message, so the wording around the
    // fragment may change. The i: bounds are those of a 32-bit int, and 1e39 is past the largest
    // float, about 3.4e38.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"sim", "--run", "abc"}, "'abc' is not a number"},
        {{"sim", "--run", "nan"}, "'nan' is not a number"},
        {{"sim", "--run", "-1"}, "'-1' must be between 0 and 86400"},
        {{"sim", "--run", "1e12"}, "must be between 0 and 86400"},
        {{"sim", "--scene", ""}, "--scene: must not be empty"},
        // The names have spaces and capitals no one guesses: the refusal lists them.
        {{"sim", "--scene", "Intro"}, "(there are GDPR, Splash, Main_menu screen, Game_intro, Game_Play,"},
        {{"bot", "--level", "31"}, "'31' must be between 1 and 30"},
        {{"bot", "--level", "3", "--free"}, "excludes"},
        {{"sim", "--set", "TotalCash=i:99999999999"}, "an i: value must be between -2147483648 and 2147483647"},
        {{"sim", "--set", "Volume=f:1e39"}, "within a float's range"},
        {{"sim", "--set", "SelectLevel=i:five"}, "VALUE must be i:N, f:X or s:TEXT"},
    };
    for (const auto& [args, says] : cases) {
        SCOPED_TRACE(args[1] + " " + args.back());
        RunResult r = runCurbside(args);
        EXPECT_NE(r.err.find(says), std::string::npos) << r.err;
    }
}

namespace {
// A scratch folder that lives as long as the object, so it also goes when an ASSERT leaves the
// test early. Hold it by name and don't copy it: the copy's destructor would delete the folder
// under the original.
struct DataDir {
    std::filesystem::path path;
    explicit DataDir(const std::string& name)
        : path(std::filesystem::temp_directory_path() / ("curbside-" + name + "-" + std::to_string(::getpid()))) {
        // Process ids are reused, so a folder of this name may be left from a process that was
        // killed; its contents must not leak into this test.
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~DataDir() { std::filesystem::remove_all(path); }
};
}  // namespace

// A run without --data-dir plays in a folder of its own and removes it at its end, whether the
// run played, was refused once its folder stood (an unknown scene, an action naming no object)
// or was refused before it.
TEST(SimTest, ARunLeavesNoTemporaryFolderBehind) {
    const std::vector<std::vector<std::string>> cases = {
        {"sim", "--scene", "Game_Play", "--run", "1"},
        {"sim", "--scene", "No such scene"},
        {"sim", "--scene", "Game_Play", "--at", "0.5:click:no_such_button", "--run", "1"},
        {"bot", "--parking", "1"},
        {"sim", "--run", "abc"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args[1] + " " + args.back());
        // The program gets this empty folder as its TMPDIR, so whatever it leaves behind shows up
        // here. The exit code is not looked at, since the cases mix runs that play with runs that
        // are refused.
        DataDir tmp("tmpdir");
        runProgram(CURBSIDE_BINARY, args, "TMPDIR=" + shellQuote(tmp.path.string()) + " ");
        EXPECT_TRUE(std::filesystem::is_empty(tmp.path));
    }
}

TEST(SimTest, TheDumpParsesWhateverBytesASavedStringHolds) {
    RunResult r = runCurbside({"sim", "--set", "LastRewardTime=s:\xff\xfe ok \xc3", "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // JSON text must be UTF-8. 0xff and 0xfe can never occur in it and the final 0xc3 lacks its
    // second byte, so each of the three becomes U+FFFD, while the plain text between them stays.
    EXPECT_EQ(r.dump()["store"]["LastRewardTime"]["value"], "\xEF\xBF\xBD\xEF\xBF\xBD ok \xEF\xBF\xBD");
}

TEST(SimTest, ASecondCopyOnOneDataFolderIsRefused) {
    DataDir dir("lock");
    // The first copy holds the folder while it runs; a second one started meanwhile is refused.
    const std::string first = shellQuote(CURBSIDE_BINARY) + " sim --data-dir " + shellQuote(dir.path.string()) +
                              " --run 86400 >/dev/null 2>&1 & echo $!";
    FILE* p = ::popen(first.c_str(), "r");
    ASSERT_TRUE(p);
    long pid = 0;
    ASSERT_EQ(std::fscanf(p, "%ld", &pid), 1);
    ::pclose(p);
    // Waits up to 100 x 20 ms = 2 s for the save file, the sign that the first copy has opened the
    // folder. Without the wait the second copy could get there first and play.
    for (int i = 0; i < 100 && !std::filesystem::exists(dir.path / "savegame.db"); ++i) ::usleep(20000);
    for (const auto& cmd : std::vector<std::string>{"sim", "bot"}) {
        RunResult r = runCurbside({cmd, "--data-dir", dir.path.string()});
        EXPECT_EQ(r.exitCode, 2) << cmd;
        EXPECT_NE(r.err.find("another copy of the game is using the data folder"), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    ::kill(static_cast<pid_t>(pid), SIGKILL);
    ::usleep(100000);
    // SIGKILL leaves the first copy no chance to tidy up, so this shows that its hold on the
    // folder ends with the process. It is the shell's child, not this test's, so it cannot be
    // waited for; hence the short sleep.
    EXPECT_EQ(runCurbside({"sim", "--data-dir", dir.path.string()}).exitCode, 0);
}

// A file-size limit fails the write, not the game: the value stands and the player is told.
TEST(SimTest, AFileSizeLimitFailsTheWriteNotTheGame) {
    DataDir dir("fsize");
    // Well above 40 blocks, whether the shell counts them as 512 or 1024 bytes (20 or 40 KB), but
    // below the 128 KB Linux allows a single argument, so the command can still start.
    const std::string big(100000, 'x');
    const std::string cmd = "ulimit -f 40; " + shellQuote(CURBSIDE_BINARY) + " sim --data-dir " +
                            shellQuote(dir.path.string()) + " --set Big=s:" + big + " --screen 2>/dev/null";
    // The command already holds quoted parts; quoting it once more carries them intact through
    // popen's own shell to the inner one, which sets the limit the game inherits.
    FILE* p = ::popen(("sh -c " + shellQuote(cmd)).c_str(), "r");
    ASSERT_TRUE(p);
    std::string out;
    char buf[4096];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    const int status = ::pclose(p);
    // Writing past the limit raises SIGXFSZ, which by default ends a process. If the shell turns
    // that into an exit code above 128 instead, the next check catches it.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by a signal: " << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_NE(out.find("! Progress is not being saved"), std::string::npos) << out;
}

TEST(SimTest, DeploymentSettingsAreCheckedWhateverTheAdMode) {
    DataDir dir("deploy");
    const auto bad = dir.path / "deploy.toml";
    // The first two lines are valid TOML and the third is not, hence the ":3:" expected below. The
    // temporary stream closes at the end of this statement, so the file is complete before the
    // game reads it.
    std::ofstream(bad) << "[ads]\ninterstitial = \"x\"\nthis is not toml\n";
    const auto folder = dir.path / "folder.toml";
    std::filesystem::create_directories(folder);
    const auto missing = dir.path / "nowhere.toml";  // named on purpose, so it must be there
    for (const auto& [file, says] : std::vector<std::pair<std::filesystem::path, std::string>>{
             {bad, bad.string() + ":3:"}, {folder, "is a folder"}, {missing, missing.string()}}) {
        // popen reads stdout only, so stderr is merged into it; the single line counted below is
        // then all the program printed on either.
        const std::string cmd = "CURBSIDE_DEPLOY_CONFIG=" + shellQuote(file.string()) + " " +
                                shellQuote(CURBSIDE_BINARY) + " sim --ads none 2>&1";
        FILE* p = ::popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        std::string out;
        char buf[4096];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        const int status = ::pclose(p);
        EXPECT_EQ(WEXITSTATUS(status), 2) << out;
        EXPECT_NE(out.find(says), std::string::npos) << out;
        EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
    }
}

TEST(SimTest, CareerLevelRunsItsCountdownAndPauseFreezesIt) {
    RunResult r = runCurbside({"sim", "--scene", "Game_Play", "--set", "SelectMode=i:2", "--set", "SelectLevel=i:5",
                               "--at", "4:click:ok_btn", "--at", "10.5:click:pause_btn", "--run", "30", "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto d = r.dump();
    EXPECT_EQ(d["scene"], "Game_Play");
    EXPECT_EQ(d["timeScale"], 0);
    // OK at 4 s and pause at 10.5 s leave 6.5 s of countdown, which fits a 900 s level: 893.5 s
    // left, shown as 14:53. Had the pause not frozen it, the other 19.5 s of the run would be gone
    // too.
    EXPECT_EQ((*findObject(d, "t_time"))["text"], "14:53") << "six and a half seconds of countdown before the pause";
    EXPECT_EQ(d["statics"]["GameManager.i_totalWeight"], 1800);
    EXPECT_EQ(d["store"]["SelectLevel"]["value"], 5);
    EXPECT_EQ(d["store"]["SelectLevel"]["type"], "int");
    EXPECT_TRUE((*findObject(d, "pause_panel"))["shown"]);
    std::vector<std::string> names;
    for (const auto& e : d["events"]) names.push_back(e["name"]);
    // Compares the whole list, so a second pause event or an event of another name fails as well.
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
    // Entry 0 is the scene the run began in, entry 1 the level end: 4 s until OK plus 480 s of
    // countdown.
    EXPECT_NEAR(d["scenes"][1]["realTime"].get<double>(), 484.0, 0.1);
}

TEST(SimTest, DataDirKeepsTheSavedGameBetweenRuns) {
    const auto dir = std::filesystem::temp_directory_path() / ("curbside-sim-test-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    ASSERT_EQ(runCurbside({"sim", "--data-dir", dir.string(), "--set", "TotalCash=i:750", "--set", "MusicVolume=f:0.25",
                           "--set", "LastRewardTime=s:yesterday"})
                  .exitCode,
              0);
    // A second process without --set, so the values below can only come from the folder. They
    // cover the three kinds i:, f: and s:, and 0.25 is exact in binary, so it can be compared with
    // ==.
    RunResult r = runCurbside({"sim", "--data-dir", dir.string(), "--dump"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto d = r.dump();
    EXPECT_EQ(d["store"]["TotalCash"]["value"], 750);
    EXPECT_EQ(d["store"]["MusicVolume"]["value"], 0.25);
    EXPECT_EQ(d["store"]["LastRewardTime"]["value"], "yesterday");
    EXPECT_TRUE(std::filesystem::exists(dir / "savegame.db"));
    // The exit folds the log into the file (and syncs it), though it leaves the scene standing.
    EXPECT_FALSE(std::filesystem::exists(dir / "savegame.db-wal"));
    EXPECT_FALSE(std::filesystem::exists(dir / "analytics.db-wal"));
    std::filesystem::remove_all(dir);
}

}  // namespace cs::test
