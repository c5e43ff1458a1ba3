#pragma once
// `curbside bot` beyond the career: a parking level, a chase run, a zigzag run and a new
// player's whole way from the consent screen, each played through the controls a player uses
// (buttons, the driving and steering axes, the turn tap) on a session that has loaded its scene.
#include <cstdint>
#include <string>

#include "bot.h"
#include "session.h"

namespace cs::app {

enum class BotMode { Career, Free, Parking, Chase, Zigzag, Journey };

struct BotRun {
    BotMode mode = BotMode::Career;
    BotOptions career;     // the level and truck of a career or free-mode run
    int parkingLevel = 1;  // 1..20, the number on the level's button
    std::string scene;     // chase: CarChaseGame or CarChaseGame2; zigzag: CS_Game or CS_Game2
    // Game seconds after which a chase or zigzag bot lets go of the controls, so an endless run
    // still ends (it does not stop the run: the game ends it).
    double letGoAfter = 300;
};

struct BotReport {
    bool done = false;   // the level won, the run played to its end, the journey walked
    std::string what;    // "parking level 3", "chase on CarChaseGame", ...
    std::string result;  // "parked", "game over, score 212", ...
    double gameSeconds = 0;
    long frames = 0;
    int32_t score = 0;  // mini games
    int levelsWon = 0;
};

// The scene a run starts in and what the menus would have written before it; throws UsageError
// for a scene the mode does not play.
void prepareRun(RunOptions& opts, const BotRun& run);

// Plays the run on a session made from prepared options.
BotReport playRun(Session& session, const BotRun& run);

}  // namespace cs::app
