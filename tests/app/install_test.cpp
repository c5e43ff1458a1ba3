// The game starts from any folder and installs where a distribution expects it: the built
// program finds its settings from a foreign working folder, and `cmake --install` into a fresh
// prefix gives a program that starts there, with its settings, menu entry and icon.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "support/temp_dir.h"
#include "support/sim_fixture.h"

#ifdef CURBSIDE_HAS_RENDER
#include "render/display.h"
#endif

namespace cs::test {

namespace {


std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// From `dir`, without the settings named in the environment, with the ad network on: the run
// fails with exit code 2 when the deployment settings are not found.
RunResult startIn(const std::filesystem::path& dir, const std::string& program, const std::string& env = "") {
    return runProgram(program, {"sim", "--ads", "ready", "--run", "1", "--dump"},
                      "cd " + shellQuote(dir.string()) + " && env -u CURBSIDE_DEPLOY_CONFIG " + env + " ");
}

}  // namespace

TEST(InstallTest, TheBuiltGameStartsFromAForeignFolder) {
    TempDir elsewhere;
    RunResult r = startIn(elsewhere.path, CURBSIDE_BINARY);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.dump()["ads"]["mode"], "ready");
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path)) << "nothing written to the working folder";

    // A file named in the environment is the only one looked at.
    const auto missing = elsewhere.path / "nowhere.toml";
    RunResult named =
        startIn(elsewhere.path, CURBSIDE_BINARY, "CURBSIDE_DEPLOY_CONFIG=" + shellQuote(missing.string()));
    EXPECT_EQ(named.exitCode, 2);
    EXPECT_NE(named.err.find(missing.string()), std::string::npos) << named.err;
}

TEST(InstallTest, TheInstalledGameStartsWithItsSettingsEntryAndIcon) {
    TempDir prefix, elsewhere;
    const std::string install = shellQuote(CURBSIDE_CMAKE_COMMAND) + " --install " + shellQuote(CURBSIDE_BUILD_DIR) +
                                " --prefix " + shellQuote(prefix.path.string()) + " >/dev/null";
    ASSERT_EQ(std::system(install.c_str()), 0) << install;

    const auto share = prefix.path / "share";
    EXPECT_TRUE(std::filesystem::is_regular_file(share / "curbside" / "deploy.toml"));
    const std::string entry = slurp(share / "applications" / "curbside.desktop");
    for (const char* line : {"[Desktop Entry]\n", "\nType=Application\n", "\nName=Curbside\n", "\nExec=curbside\n",
                             "\nIcon=curbside\n", "\nCategories=Game;"})
        EXPECT_NE(entry.find(line), std::string::npos) << line;
    const std::string icon = slurp(share / "icons" / "hicolor" / "scalable" / "apps" / "curbside.svg");
    EXPECT_NE(icon.find("<svg"), std::string::npos);
    EXPECT_NE(icon.find("</svg>"), std::string::npos);

    const std::string installed = (prefix.path / "bin" / "curbside").string();
    RunResult r = startIn(elsewhere.path, installed);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.dump()["ads"]["mode"], "ready");

#ifdef CURBSIDE_HAS_RENDER
    // The window too, from its module in the game's own library folder.
    if (!std::getenv("DISPLAY") && !testing::haveXvfbRun()) return;
    const std::string display = std::getenv("DISPLAY") ? "" : testing::xvfbPrefix();
    RunResult window =
        runProgram(installed, {"--data-dir", (elsewhere.path / "game").string(), "--run", "0.2", "--dump"},
                   "cd " + shellQuote(elsewhere.path.string()) + " && env -u CURBSIDE_DEPLOY_CONFIG " + display);
    ASSERT_EQ(window.exitCode, 0) << window.err;
    EXPECT_EQ(window.dump()["ads"]["mode"], "ready");
    EXPECT_TRUE(window.dump().contains("render")) << "drawn in a window, not headless";
#endif
}

}  // namespace cs::test
