/*
 * Settles a finished game and carries the player out of it. At start it reads the saved level and
 * mode, then picks the won or lost panel from GameManager's result; a win also saves the unlock
 * and the pay as one group. The exits share one helper, which restarts the clock, hands the scene
 * choice to the loading cover and offers an interstitial. Going on to the next level also sets a
 * timer that raises the saved level, and it has to fire before the cover ends and the scene loads.
 */
#include "game/career/level_end.h"

#include "engine/engine.h"
#include "engine/text.h"
#include "game/ads/admob_ads_manager.h"
#include "game/ads/screen_flow.h"
#include "game/career/game_manager.h"
#include "game/career/level_table.h"
#include "game/core/analytics_events.h"
#include "game/core/saved_keys.h"
#include "game/core/sound_manager.h"
#include "game/menus/main_ui.h"

namespace cs {

Ref<level_end> level_end::Instance;

// Takes the slot only when it is empty, so a second live screen does not displace the first.
void level_end::onCreate() {
    if (!Instance) Instance = this;
}

void level_end::onStart() {
    SavedState& saved = engine().state();
    i_level = keys::SelectLevel.get(saved);
    i_mode = keys::SelectMode.get(saved);
    // Mode 1 has no level number to show; otherwise level 7 reads "07".
    const std::string levelText = i_mode == 1 ? std::string("--") : text::twoDigits(i_level);
    t_levelc.with([&](Label& l) { l.setText(levelText); });
    t_levelf.with([&](Label& l) { l.setText(levelText); });
    t_totalCoins.with([&](Label& l) { l.setText(std::to_string(keys::TotalCash.get(saved))); });
    setActive(loading, false);
    if (i_mode == 2 && i_level >= kCareerLevels) setActive(next_btn, false);
    // Runs after the balance label is filled: a loss leaves that text standing, while a win
    // overwrites it with the balance after the pay.
    level_comp();

    screen::offerBanner(*this, &level_end::NewBanner);
}

void level_end::level_comp() {
    SoundManager* sound = SoundManager::Instance.get();
    if (!GameManager::is_complete) {
        if (sound) {
            sound->StopGamePlayMusic();
            sound->LossSoundPlay();
        }
        setActive(level_complete, false);
        setActive(level_fail, true);
        return;
    }
    if (sound) {
        sound->StopGamePlayMusic();
        sound->WinSoundPlay();
    }
    AdmobAdsManager* ads = AdmobAdsManager::Instance.get();
    setActive(watchVideoBtn, ads && ads->IsRewardedAdReady());
    setActive(level_complete, true);
    setActive(level_fail, false);
    SavedState& saved = engine().state();
    // The next level's unlock and the level's pay land together.
    SavedState::Group won(saved);
    unlock();
    // The total labels use the value add returns, so they show the balance with this win's pay in
    // it.
    i_total = keys::TotalCash.add(saved, GameManager::i_score);
    const std::string total = std::to_string(i_total);
    t_coin.with([&](Label& l) { l.setText(total); });
    t_rewarded.with([](Label& l) { l.setText(std::to_string(GameManager::i_score)); });
    t_totalCoins.with([&](Label& l) { l.setText(total); });
    setText(rewardPanelText, total);
}

// Counts mode 2 wins upward only: with HighestLevel at 4, winning level 5 stores 5, while
// replaying level 3 changes nothing. Winning level 30 stores nothing, so the value set here goes
// no higher than 29.
void level_end::unlock() {
    SavedState& saved = engine().state();
    i_mode = keys::SelectMode.get(saved);
    sl = keys::SelectLevel.get(saved);
    if (i_mode != 2) return;
    hl = keys::HighestLevel.get(saved);
    // The last level opens nothing beyond it.
    if (sl >= hl + 1 && sl != kCareerLevels) keys::HighestLevel.set(saved, sl);
}

// Loads the same scene as retry(); only the isNext flag makes it a different level, through
// LoadHome.
void level_end::next() { leave(2, "gameplay_next", true); }
void level_end::retry() { leave(2, "gameplay_retry"); }

void level_end::menu() {
    keys::gameplay_intro.set(engine().state(), 0);
    leave(1, "gameplay_home");
}

// Goes to the same menu scene and logs the same event as menu(); the gameplay_intro value, 1 here
// and 0 there, is the whole difference.
void level_end::Mode() {
    keys::gameplay_intro.set(engine().state(), 1);
    leave(1, "gameplay_home");
}

void level_end::NewMode() {
    keys::gameplay_intro.set(engine().state(), 0);
    leave(3, "gameplay_NewMode");
}

void level_end::leave(int index, const char* event, bool isNext) {
    // The cover's wait runs on the game clock, so a stopped clock has to be restarted before the
    // cover goes up.
    engine().clock().setTimeScale(1);
    if (isNext) main_UI::isFromNext = true;
    // The index is captured by value because moveOn runs after this call has returned.
    screen::leaveBehindCover(*this, loading, [this, index] { moveOn(index); });
    // Five seconds falls inside the 10 s cover, so the raised level is saved before moveOn loads
    // the scene.
    if (isNext) invoke(&level_end::LoadHome, 5);
    screen::offerInterstitial(*this);
    logEventOnline(engine(), event);
}

// Stores the level after the one just played, 7 becoming 8. There is no upper limit here: it
// relies on onStart hiding next_btn at level 30 in mode 2.
void level_end::LoadHome() {
    engine().clock().setTimeScale(1);
    SavedState& saved = engine().state();
    i_mode = keys::SelectMode.get(saved);
    i_level = keys::SelectLevel.get(saved);
    keys::SelectLevel.set(saved, i_level + 1);
}

// Index 3 logs the drawn game's own event on top of the one leave() sent. An index outside 1 to 3
// loads nothing.
void level_end::moveOn(int index) {
    if (index == 2) {
        engine().loadScene("Game_Play");
    } else if (index == 1) {
        engine().loadScene("Main_menu screen");
    } else if (index == 3) {
        if (engine().random().range(0, 1) == 1) {
            logEventOnline(engine(), "Gameplay_ZigzagGame");
            engine().loadScene("CS_Game");
        } else {
            logEventOnline(engine(), "Gameplay_ChaseGame");
            engine().loadScene("CarChaseGame");
        }
    }
}

// The kind is saved before the video opens, so it is already in place when a reward arrives; 2 and
// 11 keep the two doubling buttons apart.
void level_end::askRewardedVideo(int32_t kind) {
    AdmobAdsManager* ads = AdmobAdsManager::Instance.get();
    if (ads && ads->IsRewardedAdReady()) {
        keys::giveReward.set(engine().state(), kind);
        ads->ShowRewardedVideoBtnEvent();
    } else {
        setActive(Ad_not_available, true);
    }
}

void level_end::doubleReward() { askRewardedVideo(2); }
void level_end::doubleRewardNew() { askRewardedVideo(11); }

void level_end::close() {
    if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get())
        if (ads->IsInterstitialAdReady()) ads->ShowInterstitial();
    setActive(rewardPanel, false);
    setActive(levelPanel, true);
}

// Ends with the same panels as close(), but clears the notice as well and offers no interstitial.
Sequence level_end::waitforReward() {
    co_await seconds(2);
    setActive(Ad_not_available, false);
    setActive(rewardPanel, false);
    setActive(levelPanel, true);
}

void level_end::NewBanner() { screen::showBanner(); }

void level_end::NewInterstial() { screen::showInterstitial(); }

}  // namespace cs
