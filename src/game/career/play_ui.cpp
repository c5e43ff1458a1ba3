/*
 * Runs the gameplay scene's instruction and pause panels, and a label that types its text in a
 * loop. Pausing stops the clock and mutes the sound; the ways out share one helper, which restarts
 * the clock, raises the loading cover and lets moveOn finish the job. The typing label splits its
 * text into characters once at start, then fills a same-sized row of cells one by one, and its
 * update starts a new pass whenever none is running.
 */
#include "game/career/play_ui.h"

#include "engine/engine.h"
#include "engine/text.h"
#include "game/ads/admob_ads_manager.h"
#include "game/ads/screen_flow.h"
#include "game/career/game_manager.h"
#include "game/core/analytics_events.h"
#include "game/core/saved_keys.h"
#include "game/core/sound_manager.h"
#include "services/vehicle_controller.h"

namespace cs {

void playUI::onStart() {
    SavedState& saved = engine().state();
    i_level = keys::SelectLevel.get(saved);
    i_mode = keys::SelectMode.get(saved);
    if (i_mode == 2)
        t_level.with([&](Label& l) { l.setText(text::twoDigits(i_level)); });
    else if (i_mode == 1)
        t_level.with([](Label& l) { l.setText("--"); });
    setActive(pause_panel, false);
    setActive(instructional_panel, true);
    control = keys::ControlSelect.get(saved, 0);
    auto& vehicles = VehicleSettings::of(engine());
    // A control value other than 1 or 2 leaves the steering setting as it was.
    if (control == 2) vehicles.mobileSteering = MobileSteering::SteeringWheel;
    if (control == 1) vehicles.mobileSteering = MobileSteering::TouchScreen;
    setActive(loading, false);
}

// Mode 2 turns the countdown flag on and shows the tutorial bar on level 2 only; mode 1 turns the
// flag off and shows the bar every time.
void playUI::press_ok() {
    setActive(instructional_panel, false);
    engine().audio().setListenerVolume(1);
    GameManager* gm = GameManager::Instance.get();
    if (i_mode == 2) {
        GameManager::is_time = true;
        if (i_level == 2 && gm) setActive(gm->tautorial_bar, true);
    } else if (i_mode == 1) {
        GameManager::is_time = false;
        if (gm) setActive(gm->tautorial_bar, true);
    }
    SoundManager::Instance.with([](SoundManager& s) { s.PlayGamePlayMusic(); });
}

void playUI::pause() {
    paused_ = true;
    engine().clock().setTimeScale(0);
    engine().audio().setListenerVolume(0);
    setActive(pause_panel, true);
    engine().clock().setTimeScale(0);
    logEventOnline(engine(), "gamePlay_pause");
}

void playUI::onFocus(bool foreground) {
    // Pressed in the frame the ad closed, or before it: the game stays paused under the panel.
    // Not once the player has left the pause: the cover's wait runs on the clock.
    if (foreground && paused_) engine().clock().setTimeScale(0);
}

// Resume stays in the running scene and never reaches press_ok, so the volume that pause() set to
// 0 is restored here.
void playUI::resume() {
    engine().audio().setListenerVolume(1);
    leavePause(3, "pause_resume");
}

void playUI::retry() { leavePause(2, "pause_retry"); }

void playUI::menu() { leavePause(1, "pause_home"); }

void playUI::leavePause(int index, const char* event) {
    // Cleared before the interstitial is offered; otherwise onFocus would stop the clock again
    // when the ad closes, and the cover would never finish.
    paused_ = false;
    engine().clock().setTimeScale(1);
    screen::leaveBehindCover(*this, loading, [this, index] { moveOn(index); });
    screen::offerInterstitial(*this);
    logEventOnline(engine(), event);
}

void playUI::loadCurrent() { engine().loadScene("Game_Play"); }

void playUI::NewInterstial() { screen::showInterstitial(); }

void playUI::moveOn(int index) {
    // No scene is loaded here, so the pause panel and the cover have to be hidden by hand.
    if (index == 3) {
        setActive(pause_panel, false);
        setActive(loading, false);
    } else if (index == 2) {
        engine().loadScene("Game_Play");
    } else if (index == 1) {
        engine().loadScene("Main_menu screen");
    }
}

// ---- Instruction ----------------------------------------------------------------------------

void Instruction::onStart() {
    uiText = object().get<Label>();
    textEnteredSplit.clear();
    // Characters as the game counts them: 16-bit units, a pair kept whole.
    const int n = text::utf16Length(textEntered);
    std::string before;
    for (int i = 1; i <= n; ++i) {
        std::string upTo = text::utf16Prefix(textEntered, i);
        // A prefix that ends inside a pair adds no bytes and is skipped; the next one brings the
        // whole character. A letter, an emoji and a letter count 4 units but give 3 entries.
        if (upTo.size() == before.size()) continue;
        textEnteredSplit.push_back(upTo.substr(before.size()));
        before = std::move(upTo);
    }
    // One cell per character, so pass() can write by index.
    textToPrintSplit.assign(textEnteredSplit.size(), std::string(1, '\0'));
}

// Cells not yet typed add their zero character, so "Go!" after one step is G followed by two zero
// characters.
std::string Instruction::joined() const {
    std::string s;
    for (const auto& c : textToPrintSplit) s += c;
    return s;
}

// A finished pass is wiped and restarted on the next update, so the full text stands for about one
// charPrintDelay.
void Instruction::update() {
    if (isPrinting) return;
    textToPrintSplit.assign(textEnteredSplit.size(), std::string(1, '\0'));
    start(pass());
}

// Takes one delay per character: at the default 0.05 s, 40 characters need about 2 s.
Sequence Instruction::pass() {
    isPrinting = true;
    for (std::size_t i = 0; i < textEnteredSplit.size(); ++i) {
        textToPrintSplit[i] = textEnteredSplit[i];
        uiText.with([&](Label& l) { l.setText(joined()); });
        co_await seconds(charPrintDelay);
    }
    isPrinting = false;
}

}  // namespace cs
