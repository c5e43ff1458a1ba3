/*
 * Turns a choice on the mode panel into saved keys, visible panels and, for free mode, a scene
 * load. The handlers share no state of their own: what was chosen goes into the saved state, where
 * Mode reads it when its object is enabled. The panel opens through show_ModeSelection, and from
 * there either the back handler returns to item_selection or modeSelection leaves the panel behind
 * the cover.
 */
#include "game/menus/mode_selection.h"

#include "engine/engine.h"
#include "game/ads/screen_flow.h"
#include "game/core/analytics_events.h"
#include "game/core/saved_keys.h"
#include "game/core/sound_manager.h"
#include "game/menus/level_selection.h"
#include "game/menus/menu_calls.h"

namespace cs {

using menus::playSound;

namespace {

// The list may be absent, in which case nothing is refreshed.
void refreshLevelButtons() {
    cs::level_selection::Instance.with([](cs::level_selection& l) { l.set_btn(); });
}

}  // namespace

void ModeSelection::modeSelection(int val) {
    screen::offerInterstitial(*this);
    playSound(&SoundManager::ClickSound);
    SavedState& s = engine().state();
    // The raw choice is stored here, while modeSelected_is numbers the lists differently: choice 3
    // becomes list 2 and choice 2 becomes list 1. Any other choice is free mode and leaves
    // modeSelected_is as it was.
    keys::SelectMode.set(s, val);
    setActive(MainPanel, false);
    setActive(modeSelection_pannel, false);
    const char* event = "mode_selection_free_mode";
    int index = 1;
    if (val == 3) {
        keys::modeSelected_is.set(s, 2);
        setActive(gerage, true);
        // Refreshed only after modeSelected_is has been written, so the buttons are set with the
        // new list already saved.
        refreshLevelButtons();
        event = "mode_selection_parking_mode";
        index = 2;
    } else if (val == 2) {
        keys::modeSelected_is.set(s, 1);
        setActive(gerage, true);
        refreshLevelButtons();
        event = "mode_selection_career_mode";
        index = 2;
    } else {
        playSound(&SoundManager::StopBGMusic);
    }
    // Free mode plays behind the cover; career and parking lift it on the garage.
    screen::leaveBehindCover(*this, loaidng, [this, index] {
        if (index == 1)
            engine().loadScene("Game_Play");
        else
            setActive(loaidng, false);
    });
    logEventOnline(engine(), event);
}

void ModeSelection::show_ModeSelection() {
    if (SoundManager* sound = SoundManager::Instance.get()) {
        sound->LevelSelectionClick();
        sound->StopBGMusic();
    }
    setActive(modeSelection_pannel, true);
    setActive(item_selection, false);
}

void ModeSelection::backFrom_ModeSelection() {
    playSound(&SoundManager::ClickSound);
    setActive(modeSelection_pannel, false);
    setActive(item_selection, true);
    logEventOnline(engine(), "mode_selection_back");
}

void ModeSelection::GetName(const std::string& Name) {
    setActive(MainPanel, false);
    screen::leaveBehindCover(*this, loaidng, Name);
}

void ModeSelection::ChaseGame() { logEventOnline(engine(), "mode_selection_ChaseGame"); }

void ModeSelection::ZigZagGame() { logEventOnline(engine(), "mode_selection_ZigZagGame"); }

void ModeSelection::NewInterstial() { screen::showInterstitial(); }

// A saved value other than 1 or 2 leaves both lists as they are.
void Mode::onEnable() {
    const int32_t list = keys::modeSelected_is.get(engine().state());
    if (list == 1) {
        setActive(carrer_level, true);
        setActive(parking_level, false);
    } else if (list == 2) {
        setActive(parking_level, true);
        setActive(carrer_level, false);
    }
}

void ModeEnable::onEnable() { keys::gameplay_intro.set(engine().state(), 0); }

}  // namespace cs
