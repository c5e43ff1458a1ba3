/*
 * Drives the main menu: onStart puts the saved settings on screen and picks the opening panel, and
 * the button handlers swap panels, save settings or leave the scene. The saved gameplay_intro
 * decides the opening: 0 reveals the main menu after a short wait, 1 goes to mode selection, and
 * play() sets it to 1 on its way to the intro scene. isFromNext is static and so outlives a scene
 * change; when true, the next onStart also opens level selection and refreshes its buttons.
 */
#include "game/menus/main_ui.h"

#include "engine/engine.h"
#include "game/ads/admob_ads_manager.h"
#include "game/ads/new_in_app.h"
#include "game/ads/screen_flow.h"
#include "game/core/analytics_events.h"
#include "game/core/saved_keys.h"
#include "game/core/sound_manager.h"
#include "game/menus/level_selection.h"
#include "game/menus/menu_calls.h"
#include "services/deploy_config.h"
#include "services/vehicle_controller.h"

namespace cs {

using menus::playSound;

bool main_UI::isFromNext = false;

void main_UI::onStart() {
    SavedState& s = engine().state();
    screen::offerBanner(*this, &main_UI::NewBanner);
    // A control choice that was never saved reads as 0 here and gets its first-run value now,
    // before contrel_set below reads the key.
    if (keys::ControlSelect.get(s, 0) == 0) keys::ControlSelect.writeFirstRun(s);

    // Sound is switched on at every menu start.
    keys::Sound.set(s, 0);
    // The two objects work crosswise: soundOff is up while the sound plays and sound_on while it
    // is muted. In the saved key, 0 means on and 1 means muted.
    setActive(sound_on, false);
    setActive(soundOff, true);
    engine().audio().setListenerVolume(1);

    // Reuses the button's handler to set the marks, so a menu start also plays the click and
    // writes the same value back.
    contrel_set(keys::ControlSelect.get(s));
    showSpeedUnit();
    showMinimapHeading();
    i_cash = keys::TotalCash.get(s);
    invoke(&main_UI::show_sliderVal, 1);
    // A scene left earlier may have frozen or slowed the clock, so the menu puts it back to normal
    // speed.
    engine().clock().setTimeScale(1);
    // Hidden for now; on the path with gameplay_intro at 0, revealSequence brings it up.
    setActive(main_menu_panel, false);

    SoundManager* sound = SoundManager::Instance.get();
    if (isFromNext) {
        if (sound) {
            sound->StopGamePlayMusic();
            sound->PlayBGMusic();
        }
        // A static flag keeps its value across scenes, so it is cleared by hand; otherwise every
        // later menu start would open level selection too.
        isFromNext = false;
        setActive(level_selection_panel, true);
        if (level_selection* levels = levelSelection()) levels->set_btn();
    } else if (sound) {
        sound->StopGamePlayMusic();
    }

    const int32_t intro = keys::gameplay_intro.get(s);
    if (intro == 0) {
        start(revealSequence());
    } else if (intro == 1) {
        setActive(main_menu_panel, false);
        setActive(mode_selectionPanel, true);
        openModeSelectionScenery();
        start(scrollSequence());
    }

    // A video is requested early because the garage and the level panel show one only if it is
    // ready at the moment of the click.
    if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get())
        if (!ads->IsRewardedAdReady()) ads->LoadRewardedVideo();
}

// The canvas, garage, truck and sky are reached through the NewInApp instance; without one the
// scene is left as it is.
void main_UI::openModeSelectionScenery() {
    NewInApp* coins = NewInApp::instance.get();
    if (!coins) return;
    setActive(coins->MainCanvas, true);
    setActive(coins->Garage, true);
    setActive(coins->Truck, true);
    // The scene's sky is what its cameras clear to.
    if (const MaterialPtr& sky = coins->Sky_main) {
        engine().world().forEachObject([&](Object& o) {
            if (auto* cam = o.get<Camera>()) cam->clearColor = sky->color;
        });
    }
}

// Looks the panel up by object name and gives null when there is no such object or it lacks the
// component, so callers must test the result.
level_selection* main_UI::levelSelection() const {
    Object* o = engine().world().find("level_selection");
    return o ? o->get<level_selection>() : nullptr;
}

// Waits a second, then puts the menu in place of the loading panel and starts the music. The wait
// suspends only this sequence, so onStart runs on to its end meanwhile.
Sequence main_UI::revealSequence() {
    co_await seconds(1);
    setActive(main_menu_panel, true);
    setActive(loading_panel, false);
    playSound(&SoundManager::PlayBGMusic);
}

Sequence main_UI::scrollSequence() {
    scrollAnim.with([](SimpleAnimation& a) { a.play(); });
    co_await seconds(3.1);
    scrollAnim.with([](SimpleAnimation& a) { a.stop(); });
}

void main_UI::play() {
    playSound(&SoundManager::ClickSound);
    // From now on a menu start opens mode selection instead of the main menu panel.
    keys::gameplay_intro.set(engine().state(), 1);
    screen::leaveBehindCover(*this, loading_panel, "Game_intro");
    screen::offerInterstitial(*this);
    logEventOnline(engine(), "main_menu_play");
}

void main_UI::mode_Set(int val) {
    playSound(&SoundManager::ClickSound);
    // The mode saved here is not final: level_selection::level_select writes 2 over it when a
    // career level is started.
    keys::SelectMode.set(engine().state(), val);
    if (level_selection* levels = levelSelection()) levels->set_btn();
}

// Values 1 and 2 move the selection mark; any other value is saved but leaves both marks as they
// were.
void main_UI::contrel_set(int control) {
    playSound(&SoundManager::ClickSound);
    keys::ControlSelect.set(engine().state(), control);
    if (control == 1) {
        setActive(selected1, true);
        setActive(selected2, false);
    } else if (control == 2) {
        setActive(selected1, false);
        setActive(selected2, true);
    }
}

void main_UI::sound_on_func() {
    playSound(&SoundManager::ClickSound);
    setActive(sound_on, false);
    setActive(soundOff, true);
    keys::Sound.set(engine().state(), 0);
    engine().audio().setListenerVolume(1);
}

void main_UI::sound_off_func() {
    playSound(&SoundManager::ClickSound);
    setActive(sound_on, true);
    setActive(soundOff, false);
    keys::Sound.set(engine().state(), 1);
    engine().audio().setListenerVolume(0);
}

void main_UI::show_sliderVal() {
    const float volume = keys::Volume.get(engine().state(), 0.f);
    slider.with([volume](Slider& s) { s.setValue(volume); });
}

// The slider is the source: its value goes to the menu music at once and is then saved. Without a
// slider the method leaves early, so the saved volume is not overwritten.
void main_UI::change_setting() {
    Slider* s = slider.get();
    if (!s) return;
    const float volume = s->value();
    if (SoundManager* sound = SoundManager::Instance.get())
        sound->mainMenuBgMusic.with([volume](AudioSource& a) { a.volume = volume; });
    keys::Volume.set(engine().state(), volume);
}

// Swaps the unit. The saved value names the one in use, 0 for km/h and 1 for mph, so a click at 1
// shows kmph, sets SpeedUnit::Kmh and saves 0. Any other value changes nothing, which matches
// showSpeedUnit.
void main_UI::Set_Unit() {
    SavedState& s = engine().state();
    auto& vehicles = VehicleSettings::of(engine());
    const int32_t unit = keys::SetUnits.get(s);
    if (unit == 1) {
        setActive(kmph, true);
        setActive(mph, false);
        vehicles.speedUnit = SpeedUnit::Kmh;
        keys::SetUnits.set(s, 0);
    } else if (unit == 0) {
        setActive(kmph, false);
        setActive(mph, true);
        vehicles.speedUnit = SpeedUnit::Mph;
        keys::SetUnits.set(s, 1);
    }
}

void main_UI::showSpeedUnit() {
    // A value the game never writes keeps the panel as it was built.
    const int32_t unit = keys::SetUnits.get(engine().state());
    if (unit != 0 && unit != 1) return;
    setActive(kmph, unit == 0);
    setActive(mph, unit == 1);
}

void main_UI::toggleMinimapHeading() {
    SavedState& s = engine().state();
    // Anything but 1 counts as north up, so a click always ends on 0 or 1: a stray 5 becomes 1,
    // and the next click gives 0.
    keys::MinimapHeadingUp.set(s, keys::MinimapHeadingUp.get(s) == 1 ? 0 : 1);
    showMinimapHeading();
}

void main_UI::showMinimapHeading() {
    const bool headingUp = keys::MinimapHeadingUp.get(engine().state()) == 1;
    setActive(minimapNorthUp, !headingUp);
    setActive(minimapHeadingUp, headingUp);
}

void main_UI::show_setting() {
    playSound(&SoundManager::giftSettingShopPlay);
    setActive(setting_panel, true);
    setActive(exit_panel, false);
    logEventOnline(engine(), "main_menu_setting");
}

void main_UI::hide_setting() {
    playSound(&SoundManager::NextBackPlay);
    setActive(setting_panel, false);
    setActive(exit_panel, false);
}

void main_UI::show_daily_reward() {
    playSound(&SoundManager::giftSettingShopPlay);
    setActive(daily_reward, true);
    setActive(daily_reward_landscape, true);
    logEventOnline(engine(), "main_menu_daily_reward");
}

void main_UI::show_store_pannel() {
    playSound(&SoundManager::giftSettingShopPlay);
    setActive(store_pannel, true);
    setActive(main_menu_panel, false);
}

void main_UI::back_from_store_pannel() {
    playSound(&SoundManager::NextBackPlay);
    setActive(store_pannel, false);
    // The video and settings panels are closed along with the store, so neither stays up over the
    // main menu.
    setActive(watch_video_panel, false);
    setActive(setting_panel, false);
    setActive(main_menu_panel, true);
}

void main_UI::show_WATCHVideoPanel() {
    playSound(&SoundManager::ClickSound);
    // hideAll must run first: it also hides watch_video_panel, so calling it after the last line
    // would close the panel just opened.
    hideAll();
    setActive(main_menu_panel, false);
    setActive(watch_video_panel, true);
}

void main_UI::back_from_watch_video() {
    playSound(&SoundManager::ClickSound);
    setActive(watch_video_panel, false);
    setActive(main_menu_panel, true);
    hideAll();
}

// Closes the video, store, exit and settings panels but leaves main_menu_panel alone, so callers
// decide for themselves whether the main menu shows.
void main_UI::hideAll() {
    playSound(&SoundManager::ClickSound);
    setActive(watch_video_panel, false);
    setActive(store_pannel, false);
    setActive(exit_panel, false);
    setActive(setting_panel, false);
}

void main_UI::goToGerageShop() {
    playSound(&SoundManager::ClickSound);
    setActive(main_menu_panel, false);
    setActive(gerage, true);
    logEventOnline(engine(), "main_menu_garage_shop");
}

void main_UI::BackFromGerageShop() {
    playSound(&SoundManager::ClickSound);
    setActive(main_menu_panel, true);
    setActive(gerage, false);
}

void main_UI::back_from_Shop() {
    playSound(&SoundManager::NextBackPlay);
    setActive(main_menu_panel, true);
}

void main_UI::back_from_modeSelection() {
    playSound(&SoundManager::NextBackPlay);
    setActive(main_menu_panel, true);
}

void main_UI::backFromLevelSelection() {
    playSound(&SoundManager::NextBackPlay);
    setActive(mode_selectionPanel, true);
    setActive(level_selection_panel, false);
    logEventOnline(engine(), "level_selection_back");
}

// Only asks the question; yes() quits the game and no() closes the panel again.
void main_UI::exit() {
    playSound(&SoundManager::NextBackPlay);
    setActive(exit_panel, true);
}

void main_UI::yes() {
    playSound(&SoundManager::ClickSound);
    engine().device().quit();
    logEventOnline(engine(), "main_menu_exit");
}

void main_UI::no() {
    playSound(&SoundManager::ClickSound);
    setActive(exit_panel, false);
}

// Without deployment settings no page is opened, yet the click is still logged; more_game and
// privacy_policy work the same way.
void main_UI::rate_us() {
    playSound(&SoundManager::ClickSound);
    if (const DeployConfig* cfg = engine().service<DeployConfig>())
        engine().device().openUrl(cfg->storePageOfThisGame());
    logEventOnline(engine(), "main_menu_rate_us");
}

void main_UI::more_game() {
    playSound(&SoundManager::ClickSound);
    if (const DeployConfig* cfg = engine().service<DeployConfig>()) engine().device().openUrl(cfg->developerPage);
    logEventOnline(engine(), "main_menu_more_games");
}

void main_UI::privacy_policy() {
    if (const DeployConfig* cfg = engine().service<DeployConfig>()) engine().device().openUrl(cfg->privacyPolicyPage);
    logEventOnline(engine(), "main_menu_privacy_policy");
}

void main_UI::Mediationdebug() {
    AdmobAdsManager::Instance.with([](AdmobAdsManager& a) { a.ShowMediationDebugger(); });
}

// Kept as a member because onStart hands its address to screen::offerBanner.
void main_UI::NewBanner() { screen::showBanner(); }

void main_UI::NewInterstial() { screen::showInterstitial(); }

}  // namespace cs
