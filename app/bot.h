#pragma once
// `curbside bot`: plays a career level or the free mode by itself, through the same on-screen
// buttons and input axes a player uses. It presses OK, walks to the truck's checkpoint, drives
// on the city's roads to the trash boxes, attaches them, takes the load to the dumping yard,
// backs onto a drop point and unloads, until the level is won (or the countdown runs out).
// Career level 1 drives the cargo truck to its five stops instead. Full-screen ads are closed
// as a player would close them.
#include <functional>
#include <memory>

#include "session.h"

namespace cs::app {

struct BotOptions {
    int level = 1;  // career level; ignored in free mode
    bool freeMode = false;
    int truck = 0;
    // Game seconds after which a free-mode run gives up (career levels end by their countdown).
    double freeModeLimit = 3600;
    // How the bot presses an on-screen button; true once it is pressed. Unset: a click. The
    // keyboard journey test presses through the keys instead.
    std::function<bool(Object& button)> press;
};

struct BotOutcome {
    bool won = false;
    double gameSeconds = 0;  // game time from the level's start to the level-end screen
    long frames = 0;
};

// The saved-state keys a player's menus write before the level loads: mode, level, truck and the
// steering setting the main menu writes on its first start.
void addMenuChoices(RunOptions& opts, const BotOptions& bot);

class Bot {
public:
    Bot(Session& session, const BotOptions& opts);
    ~Bot();
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // Steps the session until the level ends; the session must have loaded "Game_Play".
    BotOutcome play();

private:
    struct Brain;
    Session& session_;
    BotOptions opts_;
    std::unique_ptr<Brain> brain_;
};

}  // namespace cs::app
