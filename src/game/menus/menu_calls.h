#pragma once
// What the menu screens do with the long-lived services and their widgets; every step is skipped
// when the service or the object is absent.
#include "engine/engine.h"
#include "engine/ref.h"
#include "engine/ui.h"
#include "game/ads/admob_ads_manager.h"
#include "game/core/screen_calls.h"
#include "game/core/sound_manager.h"

namespace cs::menus {

inline void playSound(void (SoundManager::*op)()) {
    if (SoundManager* s = SoundManager::Instance.get()) (s->*op)();
}

// Leaving a screen: the interstitial now when one is loaded, otherwise a load request and the
// screen's own show 5 s later.
template <class Screen>
void offerInterstitial(Screen& screen) {
    AdmobAdsManager* ads = AdmobAdsManager::Instance.get();
    if (!ads) return;
    if (ads->IsInterstitialAdReady()) {
        ads->ShowInterstitial();
    } else {
        ads->LoadInterstitial();
        screen.invoke(&Screen::NewInterstial, 5);
    }
}

inline void showInterstitial() {
    AdmobAdsManager::Instance.with([](AdmobAdsManager& a) { a.ShowInterstitial(); });
}

}  // namespace cs::menus
