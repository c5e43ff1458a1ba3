/*
 * Applies the saved menu music volume at start, stores later changes to it, sets the steering mode
 * and opens the configured web pages. Volume changes reach the music through
 * SoundManager::Instance, so that service has to start before this one; until it has, a change is
 * only logged as a warning.
 */
#include "game/core/ads_manager.h"

#include "engine/engine.h"
#include "engine/log.h"
#include "game/core/saved_keys.h"
#include "game/core/sound_manager.h"
#include "services/deploy_config.h"
#include "services/vehicle_controller.h"

namespace cs {

Ref<AdsManager> AdsManager::Instance;

void AdsManager::onCreate() {
    AdsManager* live = Instance.get();
    if (live && live != this) {
        // A later copy must not act at its scene start either.
        duplicate_ = true;
        engine().world().destroy(object());
        return;
    }
    Instance = this;
    engine().world().markPersistent(object());
}

void AdsManager::onStart() {
    if (duplicate_) return;
    SavedState& s = engine().state();
    // Erasing comes before the FirstVolume test, so a wiped state is then set up like a fresh
    // install.
    if (isDeleteAll) s.deleteAll();
    // The explicit default of 0 overrides the key's own 1, so a missing key reads as a first run.
    // Both keys are then written as 1, and later starts take the saved Volume, even when it is 0.
    if (keys::FirstVolume.get(s, 0.f) != 0.f) {
        setMenuMusicVolume(keys::Volume.get(s, 0.f));
    } else {
        keys::Volume.writeFirstRun(s);
        setMenuMusicVolume(keys::Volume.get(s, 0.f));
        keys::FirstVolume.writeFirstRun(s);
    }
}

void AdsManager::setMenuMusicVolume(float v) {
    SoundManager* sound = SoundManager::Instance.get();
    if (!sound) {
        log().warn("AdsManager: no sound service for the menu music volume");
        return;
    }
    sound->mainMenuBgMusic.with([v](AudioSource& a) { a.volume = v; });
}

void AdsManager::play_bgMusic() { setMenuMusicVolume(keys::Volume.get(engine().state(), 0.f)); }

// Saves nothing, so play_bgMusic can bring back the player's volume.
void AdsManager::stop_bgMusic() { setMenuMusicVolume(0); }

void AdsManager::set_vol_bgMusic(float vol) {
    setMenuMusicVolume(vol);
    keys::Volume.set(engine().state(), vol);
}

void AdsManager::setControler(int val) {
    // Time returns to normal speed whatever val is, even a value that leaves the steering mode
    // unchanged.
    engine().clock().setTimeScale(1);
    auto& settings = VehicleSettings::of(engine());
    switch (val) {
        case 2:
            settings.mobileSteering = MobileSteering::Gyro;
            break;
        case 1:
            settings.mobileSteering = MobileSteering::SteeringWheel;
            break;
        case 0:
            settings.mobileSteering = MobileSteering::TouchScreen;
            break;
        default:
            break;
    }
}

const DeployConfig* AdsManager::pages() const {
    const DeployConfig* cfg = engine().service<DeployConfig>();
    if (!cfg) log().warn("AdsManager: no deployment settings, no page address to open");
    return cfg;
}

void AdsManager::rateUs() {
    if (const DeployConfig* cfg = pages()) engine().device().openUrl(cfg->storePageOfThisGame());
}

void AdsManager::moeGame() {
    if (const DeployConfig* cfg = pages()) engine().device().openUrl(cfg->developerPage);
}

void AdsManager::privacyPolicy() {
    if (const DeployConfig* cfg = pages()) engine().device().openUrl(cfg->privacyPolicyPage);
}

}  // namespace cs
