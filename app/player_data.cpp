/*
 * Chooses the saved-game folder and makes it ready for use. playerDataDir only works out a path
 * from the values it is given; preparePlayerDataDir reads the environment, asks the account
 * database only when that yields nothing, and then touches the disk.
 */
#include "player_data.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace cs::app {

namespace {

// Null, empty and relative values all count as not set.
bool usable(const char* dir) { return dir && *dir && std::filesystem::path(dir).is_absolute(); }

// The account's home when $HOME is not set (a service or a stripped environment).
std::optional<std::string> accountHome() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when it knows no limit. The strings in pw point into this buffer, so the
    // result is copied out before returning.
    std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd pw{};
    passwd* found = nullptr;
    // An unknown user is not an error to getpwuid_r: it returns 0 and leaves `found` null.
    if (getpwuid_r(getuid(), &pw, buf.data(), buf.size(), &found) != 0 || !found || !usable(found->pw_dir))
        return std::nullopt;
    return std::string(found->pw_dir);
}

}  // namespace

std::optional<std::filesystem::path> playerDataDir(const char* xdgDataHome, const char* home) {
    if (usable(xdgDataHome)) return std::filesystem::path(xdgDataHome) / "curbside";
    if (usable(home)) return std::filesystem::path(home) / ".local" / "share" / "curbside";
    return std::nullopt;
}

std::optional<std::filesystem::path> preparePlayerDataDir(std::string& error) {
    auto dir = playerDataDir(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!dir) {
        if (const auto h = accountHome()) dir = playerDataDir(nullptr, h->c_str());
    }
    if (!dir) {
        error = "no home folder for the saved game: set XDG_DATA_HOME or use --data-dir";
        return std::nullopt;
    }
    std::error_code ec;
    // Parents are made separately so that create_directory below returns true only for a folder it
    // has just made; one that already exists keeps its permissions.
    std::filesystem::create_directories(dir->parent_path(), ec);
    // The saved game is the player's own: a new folder is readable by them alone.
    if (!ec && std::filesystem::create_directory(*dir, ec))
        std::filesystem::permissions(*dir, std::filesystem::perms::owner_all, ec);
    std::error_code probe;
    if (ec || !std::filesystem::is_directory(*dir, probe)) {
        error = "cannot use the saved-game folder '" + dir->string() +
                "': " + (ec ? ec.message() : std::string("not a directory"));
        return std::nullopt;
    }
    return dir;
}

}  // namespace cs::app
