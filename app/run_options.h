#pragma once
// Options shared by `curbside sim`, `curbside bot` and the desktop window: where the saved
// game lives, what to set before the first scene, and the scripted actions to run.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/device.h"
#include "engine/saved_state.h"
#include "game/statics.h"

namespace cs::app {

struct ScriptedAction {
    double at = 0;       // seconds of simulated real time since start
    std::string verb;    // click, slider, axis, key, background, foreground, ad
    std::string target;  // object, axis or key name (or the ad verb)
    float value = 0;     // slider and axis values
    std::string text;    // the action as written, for messages
};

// A cross-scene static to set before the first scene.
struct StaticSetting {
    const GameStatic* target = nullptr;
    std::variant<bool, int32_t, float> value;
};

struct RunOptions {
    std::optional<std::filesystem::path> dataDir;  // none: a fresh temporary directory
    std::vector<std::pair<std::string, SavedState::Value>> sets;
    std::vector<StaticSetting> statics;
    std::optional<uint64_t> seed;      // the random source's seed; none: one drawn from the clock
    std::optional<std::string> scene;  // none: build position 0
    Reachability network = Reachability::Online;
    std::string ads = "none";  // none, ready, fail
    std::vector<ScriptedAction> actions;  // in the order given; stable-sorted by time
    double runSeconds = 1.0 / 60.0;
    bool dump = false;
    bool screen = false;  // print what a player reads at the end
    std::optional<std::filesystem::path> screenshot;  // desktop only
};

// Parses "i:N", "f:X" or "s:TEXT"; nullopt when malformed, with what is wrong in *why if given.
std::optional<SavedState::Value> parseTypedValue(const std::string& text, std::string* why = nullptr);
// Parses "CLASS.FIELD=VALUE" for a static of the table: true or false, a whole number or a
// number as its kind is; fills error on failure.
std::optional<StaticSetting> parseStatic(const std::string& text, std::string& error);
// Parses a seed: a whole number from 0 to 2^64 - 1; nullopt when malformed or out of range.
std::optional<uint64_t> parseSeed(const std::string& text);
// Parses "T:VERB[:REST]"; fills error on failure.
std::optional<ScriptedAction> parseAction(const std::string& text, std::string& error);

}  // namespace cs::app
