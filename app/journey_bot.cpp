/*
 * Plays a new player's way through the game as a fixed list of steps, each naming a scene and the
 * button to press there. The loop steps the session frame by frame until the current step's button
 * takes a press, and hands a loaded career level to a Bot. It ends once the main menu's first page
 * is back, or with a report of where it got stuck.
 */
#include "journey_bot.h"

#include <vector>

#include "bot_controls.h"
#include "engine/log.h"
#include "game/core/saved_keys.h"

namespace cs::app {

namespace {

// A step: in that scene, press that button once it takes a press; an empty button plays the
// career level that is loaded.
struct Step {
    const char* scene;
    const char* button;
};

// The order is the route itself: only the current step is looked at, so a scene that appears out
// of turn is waited out until patience ends.
const std::vector<Step>& journey() {
    static const std::vector<Step> steps = {
        {"GDPR", "onYesClick_btn"},
        {"Main_menu screen", "play_btn"},
        {"Game_intro", "skipBtn"},
        {"Game_intro", "Continue_btn"},
        {"Main_menu screen", "modeSelection_btn[2]"},  // career
        {"Main_menu screen", "select"},                // the garage's truck on show
        {"Main_menu screen", "level_btn[0]"},
        {"Game_Play", ""},
        {"End level screen", "next_btn"},
        {"Game_Play", ""},
        {"End level screen", "menu_btn"},  // HOME
    };
    return steps;
}

// A menu that has not offered the next button in two minutes of real time never will.
constexpr double kStepPatience = 120;

}  // namespace

// Begins the session itself, so the caller must not. `done` is set only at the very end; each
// earlier return therefore counts as a failure.
BotReport playJourney(Session& s) {
    Engine& e = s.engine();
    s.begin();
    BotReport r;
    r.what = "journey";
    const double start = e.clock().time();
    std::size_t next = 0;
    // Restarted after each finished step, so the patience applies to one step and not to the whole
    // journey.
    double waitingSince = s.realTime();
    auto report = [&](const std::string& why) {
        r.result = why;
        r.gameSeconds = e.clock().time() - start;
        return r;
    };
    while (next < journey().size()) {
        const Step& step = journey()[next];
        if (s.realTime() - waitingSince > kStepPatience)
            return report(std::string("stuck in '") + e.activeScene() + "' waiting for " +
                          (*step.button ? step.button : "a level to play") + " in '" + step.scene + "'");
        if (e.activeScene() == step.scene && !*step.button) {
            BotOptions level;
            // Level and truck come from the saved state, so the bot plays what the menus chose.
            level.level = keys::SelectLevel.get(e.state());
            level.truck = keys::SelectIem.get(e.state());
            log().info("journey: playing career level {}", level.level);
            Bot player(s, level);
            const BotOutcome out = player.play();
            r.frames += out.frames;
            if (!out.won) return report("lost career level " + std::to_string(level.level));
            ++r.levelsWon;
            ++next;
            // Without this a level that took 200 s would use up the 120 s of the next step.
            waitingSince = s.realTime();
            continue;
        }
        // Stays false while an ad covers the game or the button refuses the press; the same step
        // is then tried again next frame.
        bool pressed = false;
        bot::playFrame(s, [&] {
            if (e.activeScene() == step.scene && bot::press(e, step.button)) pressed = true;
        });
        ++r.frames;
        if (pressed) {
            log().info("journey: pressed {} in '{}'", step.button, step.scene);
            ++next;
            waitingSince = s.realTime();
        }
    }
    // Home: the main menu opens on its first page.
    auto home = [&] { return e.activeScene() == "Main_menu screen" && bot::shown(e, "main_menu_panel"); };
    // The wait is counted from the press on HOME, with the same patience; empty frames just step
    // the game and close ads.
    while (!home() && s.realTime() - waitingSince < kStepPatience) {
        bot::playFrame(s, [] {});
        ++r.frames;
    }
    if (!home()) return report("did not get home to the main menu's first page");
    r.done = true;
    return report("home on the main menu; HighestLevel " + std::to_string(keys::HighestLevel.get(e.state())) +
                  ", TotalCash " + std::to_string(keys::TotalCash.get(e.state())));
}

}  // namespace cs::app
