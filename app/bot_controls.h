#pragma once
// What every bot does with its hands: presses the buttons a player could press, and closes a
// full-screen ad the way a player would, between frames of play.
#include <functional>
#include <string_view>

#include "engine/ui.h"
#include "session.h"

namespace cs::app::bot {

// The button of the shown object of that name, when it would take a press; null otherwise.
inline Button* pressable(Engine& e, std::string_view name) {
    Object* o = e.world().find(name);
    Button* b = o ? o->get<Button>() : nullptr;
    return b && b->accepts() ? b : nullptr;
}

// Presses it when a player could; true when it was pressed.
inline bool press(Engine& e, std::string_view name) {
    Button* b = pressable(e, name);
    return b && b->click();
}

inline bool shown(Engine& e, std::string_view name) {
    const Object* o = e.world().find(name);
    return o && o->shown();
}

// One frame: with a full-screen ad over the game (the app is in the background) the ad is
// closed; otherwise `act` plays the frame. Then the session steps.
inline void playFrame(Session& s, const std::function<void()>& act) {
    if (!s.engine().foreground()) {
        if (s.adAction) s.adAction("close");
    } else {
        act();
    }
    s.step();
}

inline void releaseAxes(Engine& e) {
    e.input().setAxis("Vertical", 0);
    e.input().setAxis("Horizontal", 0);
}

}  // namespace cs::app::bot
