// Part of every test program. Tests start the window without --data-dir, and the window keeps
// the player's saved game in their data folder: a test must never read or change the real one,
// nor share one with another test. Each test program points XDG_DATA_HOME at a fresh folder of
// its own, which every game it starts inherits, and removes it at exit.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

struct PlayerDataGuard {
    std::filesystem::path dir;
    pid_t owner = getpid();
    PlayerDataGuard() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "curbside-test-home-XXXXXX").string();
        if (mkdtemp(tmpl.data())) dir = tmpl;
        // Without a folder of its own a window run fails rather than reach the real one.
        setenv("XDG_DATA_HOME", dir.empty() ? "/proc/curbside-test-has-no-player-data" : tmpl.c_str(), 1);
    }
    ~PlayerDataGuard() {
        std::error_code ec;
        if (!dir.empty() && getpid() == owner) std::filesystem::remove_all(dir, ec);  // not in a forked child
    }
};

const PlayerDataGuard guard;

}  // namespace
