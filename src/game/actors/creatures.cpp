/*
 * Drives three animated props from input, timers and visibility. The dragon turns key edges into
 * animator flags of which one is true at a time: a press leaves "IdleSimple" for that key's state
 * and its release goes back. The spider repeats a timed coroutine that switches flags and then
 * repaints its material, with a latch keeping the runs from overlapping. The wings play their
 * sound on enable and pause it on disable.
 */
#include "game/actors/creatures.h"

#include <array>
#include <cstring>

#include "engine/engine.h"

namespace cs {

namespace {
struct KeyState {
    const char* key;
    const char* state;
};
// Row order matters twice: update() acts on the first row with an edge, and row n becomes entry n
// + 1 of stateNames(), because "IdleSimple" takes entry 0. "Lands", row 9, is therefore number 10.
constexpr std::array<KeyState, 12> kKeys{{{"w", "Walk"},
                                          {"q", "IdleAgressive"},
                                          {"e", "IdleRestless"},
                                          {"r", "BattleStance"},
                                          {"t", "Bite"},
                                          {"y", "Drakaris"},
                                          {"u", "FlyingFWD"},
                                          {"i", "FlyingAttack"},
                                          {"o", "Hover"},
                                          {"a", "Lands"},
                                          {"p", "TakeOff"},
                                          {"d", "Die"}}};
}  // namespace

const std::vector<const char*>& DragonExample::stateNames() {
    static const std::vector<const char*> names = [] {
        std::vector<const char*> n{"IdleSimple"};
        for (const auto& k : kKeys) n.push_back(k.state);
        return n;
    }();
    return names;
}

void DragonExample::onStart() {
    anim = object().get<Animator>();
    // The two arrays are parallel, so an entry added to one needs its partner at the same place in
    // the other. A name absent from the table leaves its field unchanged.
    int32_t* ids[] = {&IdleSimple, &Walk,     &IdleAgressive, &IdleRestless, &BattleStance, &Bite, &Drakaris,
                      &FlyingFWD,  &FlyingAttack, &Hover,     &Lands,        &TakeOff,      &Die};
    const char* names[] = {"IdleSimple", "Walk",  "IdleAgressive", "IdleRestless", "BattleStance",
                           "Bite",       "Drakaris", "FlyingFWD",  "FlyingAttack", "Hover",
                           "Lands",      "TakeOff",  "Die"};
    const auto& table = stateNames();
    for (std::size_t i = 0; i < std::size(names); ++i)
        for (std::size_t j = 0; j < table.size(); ++j)
            if (std::strcmp(table[j], names[i]) == 0) *ids[i] = static_cast<int32_t>(j);
}

void DragonExample::only(const char* state) {
    Animator* a = anim.get();
    if (!a) return;
    // Every flag is written in one pass, so raising one clears the rest.
    for (const char* s : stateNames()) a->setBool(s, std::strcmp(s, state) == 0);
}

void DragonExample::update() {
    Animator* a = anim.get();
    if (!a) return;
    const Input& in = engine().input();
    if (!in.anyEdge()) return;
    for (const auto& k : kKeys) {
        if (in.keyDown(k.key)) {
            // A press counts only from "IdleSimple", but the scan ends either way: with "w" and
            // "q" pressed in one frame, only "w" is considered.
            if (a->currentState() == "IdleSimple") only(k.state);
            return;
        }
        if (in.keyUp(k.key)) {
            // Releasing a key whose state is not the current one changes nothing.
            if (a->currentState() == k.state) only("IdleSimple");
            return;
        }
    }
}

void ControlSpidy::onStart() {
    changeColor = 0;
    isPlay = true;
    anim = object().get<Animator>();
    paint(0);
}

void ControlSpidy::paint(int32_t index) {
    // An index past the list keeps the present colour: with two colours, indexes 2 to 4 leave
    // colour 1 on.
    if (mat && index >= 0 && static_cast<std::size_t>(index) < color.size()) mat->color = color[static_cast<std::size_t>(index)];
}

void ControlSpidy::update() {
    if (!isPlay) return;
    // Cleared before the start so that the next frames do not launch a second Flip(); the
    // coroutine sets it again after 2 + 0.25 + 1 + 4 = 7.25 seconds of waiting.
    isPlay = false;
    start(Flip());
}

Sequence ControlSpidy::Flip() {
    co_await seconds(2);
    anim.with([](Animator& a) { a.setBool("isStand", true); });
    co_await seconds(0.25);
    anim.with([](Animator& a) { a.setBool("isStand", false); });
    co_await seconds(1);
    anim.with([](Animator& a) { a.setBool("isidle", true); });
    co_await seconds(4);
    isPlay = true;
    ++changeColor;
    // The index runs 0, 1, 2, 3, 4 and the step to 5 wraps to 0.
    if (changeColor <= 4) {
        paint(changeColor);
    } else if (changeColor == 5) {
        changeColor = 0;
        paint(0);
    }
}

void WingsSound::onEnable() {
    Wings_sound.with([](AudioSource& s) { s.play(); });
}

void WingsSound::onDisable() {
    Wings_sound.with([](AudioSource& s) { s.pause(); });
}

}  // namespace cs
