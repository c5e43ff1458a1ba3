/*
 * Turns the saved progress into button states and launches the chosen level. Career and parking
 * levels both leave through startLevel, which gets the mode's own key, scene name and event, so
 * sound, saving, the cover and the interstitial are handled in one place. Progress is read anew on
 * each call of set_btn and parkingset_btn, so they can be called again after it changes.
 */
#include "game/menus/level_selection.h"

#include "engine/engine.h"
#include "game/ads/admob_ads_manager.h"
#include "game/ads/screen_flow.h"
#include "game/core/analytics_events.h"
#include "game/core/saved_keys.h"
#include "game/core/sound_manager.h"
#include "game/menus/menu_calls.h"

namespace cs {

using menus::setInteractable;

Ref<level_selection> level_selection::Instance;

void level_selection::onCreate() {
    if (!Instance) Instance = this;
}

void level_selection::onStart() {
    set_btn();
    parkingset_btn();
}

void level_selection::set_btn() {
    hl = keys::HighestLevel.get(engine().state());
    // Wide enough that a saved value at either end of the range compares without overflow.
    const int64_t open = hl;
    for (std::size_t b = 0; b < level_btn.size(); ++b) {
        const auto i = static_cast<int64_t>(b);
        // With HighestLevel at 3, buttons 0 to 2 are marked cleared, button 3 is open to play,
        // button 4 carries the video offer, and buttons from 5 on are locked.
        if (i < open) {
            setActive(clear_btns.at(b), true);
            setActive(WatchAd_btns.at(b), false);
            setActive(lock_btns.at(b), false);
            setInteractable(level_btn.at(b), true);
        } else if (i == open) {
            setActive(clear_btns.at(b), false);
            setActive(WatchAd_btns.at(b), false);
            setActive(lock_btns.at(b), false);
            setInteractable(level_btn.at(b), true);
        } else if (i == open + 1) {
            setActive(WatchAd_btns.at(b), true);
            setActive(lock_btns.at(b), false);
            setInteractable(level_btn.at(b), true);
        } else {
            setActive(lock_btns.at(b), true);
            setInteractable(level_btn.at(b), false);
        }
    }
}

void level_selection::parkingset_btn() {
    // Everything is locked first and the reached levels are opened afterwards, so a saved value of
    // 0 or less leaves the whole list locked.
    for (std::size_t b = 0; b < parkinglevel_btn.size(); ++b) {
        setInteractable(parkinglevel_btn.at(b), false);
        setActive(parkinglock_btns.at(b), true);
    }
    parhl = keys::parkingLevel.get(engine().state());
    if (parhl >= 1) {
        // A saved value of 2 opens buttons 0 and 1. The list size bounds the loop as well, so a
        // value larger than the list does no harm.
        for (std::size_t b = 0; b < parkinglevel_btn.size() && static_cast<int64_t>(b) < parhl; ++b) {
            setActive(parkinglock_btns.at(b), false);
            setInteractable(parkinglevel_btn.at(b), true);
        }
    }
}

void level_selection::level_select(int level_no) {
    // The list is the career's, whatever mode was chosen before (none after GARAGE, free mode
    // after a free game): the level must be played as a career level, with its truck and clock.
    keys::SelectMode.set(engine().state(), 2);
    startLevel(keys::SelectLevel, level_no, "Game_Play", levelSelectionLevelEvent(level_no));
}

void level_selection::parkinglevel_select(int level_no) {
    startLevel(keys::parkingLevel, level_no, "ParkingMode", levelSelectionParkingEvent(level_no));
}

void level_selection::startLevel(const IntKey& key, int level_no, const char* scene, const std::string& event) {
    if (SoundManager* sound = SoundManager::Instance.get()) {
        sound->LevelSelectionClick();
        sound->StopBGMusic();
    }
    // The level number must be saved before the scene change is requested, so that the new scene
    // can read it.
    key.set(engine().state(), level_no);
    screen::leaveBehindCover(*this, loading, scene);
    screen::offerInterstitial(*this);
    logEventOnline(engine(), event);
}

void level_selection::Reward_Level() {
    AdmobAdsManager* ads = AdmobAdsManager::Instance.get();
    if (ads && ads->IsRewardedAdReady()) {
        // The request is saved before the ad is shown, so it is in place by the time the ad
        // reports back. With no ad ready nothing is saved, and Text_Ad appears for a second
        // instead.
        keys::giveReward.set(engine().state(), 5);
        ads->ShowRewardedVideoBtnEvent();
    } else {
        start(noVideoSequence());
    }
}

Sequence level_selection::noVideoSequence() {
    setActive(Text_Ad, true);
    co_await seconds(1);
    setActive(Text_Ad, false);
}

void level_selection::back_from_levelSelection() {
    menus::playSound(&SoundManager::ClickSound);
    setActive(level_selection_pannel, false);
    setActive(mode_selection_pannel, true);
}

void level_selection::NewInterstial() { screen::showInterstitial(); }

}  // namespace cs
