#pragma once
// Where the window keeps the player's saved game, analytics outbox and log between runs:
// $XDG_DATA_HOME/curbside, else ~/.local/share/curbside. `sim` and `bot` never look here: they
// play on a temporary folder unless told otherwise.
#include <filesystem>
#include <optional>
#include <string>

namespace cs::app {

// The folder for the given environment values (either may be null). A relative XDG_DATA_HOME
// is ignored, as the XDG base-directory rules ask; nullopt when no home folder is known.
std::optional<std::filesystem::path> playerDataDir(const char* xdgDataHome, const char* home);

// The folder for this process, created (private to the user) when missing. nullopt with one
// line in `error` when there is no home folder or it cannot be created.
std::optional<std::filesystem::path> preparePlayerDataDir(std::string& error);

}  // namespace cs::app
