#pragma once
// What the menu screens do with the long-lived services and their widgets; every step is skipped
// when the service or the object is absent.
#include <cstdint>

#include "engine/engine.h"
#include "engine/ref.h"
#include "engine/ui.h"
#include "game/ads/admob_ads_manager.h"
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

void setInteractable(const Ref<Object>& button, bool interactable);
void showAll(const RefList<Object>& list, bool shown);
void setLabel(const Ref<Label>& label, const std::string& text);

// The coin balance plus amount, kept inside the 32-bit range a saved value can hold, written back
// and returned.
int32_t addCash(SavedState& state, int64_t amount);

}  // namespace cs::menus
