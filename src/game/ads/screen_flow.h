#pragma once
// What every screen does with the ads as it starts and as it is left, and the loading cover it
// leaves behind. Each ad step is skipped when there is no ad manager; the delayed shows are the
// screen's own calls, so they end with the screen.
#include <functional>
#include <string>
#include <utility>

#include "engine/engine.h"
#include "engine/object.h"
#include "engine/sequence.h"
#include "game/ads/admob_ads_manager.h"

namespace cs::screen {

// How long a screen waits for a banner or an interstitial it asked for before showing it.
inline constexpr double kBannerLater = 4;
inline constexpr double kInterstitialLater = 5;
// How long the loading cover stands before the screen moves on.
inline constexpr double kCoverSeconds = 10;

inline void showBanner() {
    AdmobAdsManager::Instance.with([](AdmobAdsManager& a) { a.ShowSmallBanner(); });
}
inline void showInterstitial() {
    AdmobAdsManager::Instance.with([](AdmobAdsManager& a) { a.ShowInterstitial(); });
}

// The one rule of both offers: the ad now when the manager has it, otherwise a load and the
// screen's own `later` (which shows it) `delay` s on.
template <class Screen>
void offer(Screen& screen, bool (AdmobAdsManager::*ready)(), void (AdmobAdsManager::*show)(),
           void (AdmobAdsManager::*load)(), void (Screen::*later)(), double delay) {
    AdmobAdsManager* ads = AdmobAdsManager::Instance.get();
    if (!ads) return;
    if ((ads->*ready)()) {
        (ads->*show)();
    } else {
        (ads->*load)();
        screen.invoke(later, delay);
    }
}

// A screen starts: the banner now when it is ready, otherwise a load and `later` 4 s on.
template <class Screen>
void offerBanner(Screen& screen, void (Screen::*later)()) {
    offer(screen, &AdmobAdsManager::IsSmallBannerReady, &AdmobAdsManager::ShowSmallBanner,
          &AdmobAdsManager::LoadSmallBanner, later, kBannerLater);
}

// A screen is left: the interstitial now when one is loaded, otherwise a load and `later` 5 s on.
template <class Screen>
void offerInterstitial(Screen& screen, void (Screen::*later)()) {
    offer(screen, &AdmobAdsManager::IsInterstitialAdReady, &AdmobAdsManager::ShowInterstitial,
          &AdmobAdsManager::LoadInterstitial, later, kInterstitialLater);
}
template <class Screen>
void offerInterstitial(Screen& screen) {
    offerInterstitial(screen, &Screen::NewInterstial);
}

// The mini games only make sure an interstitial is loaded for their own ways out.
inline void preloadInterstitial() {
    if (AdmobAdsManager* ads = AdmobAdsManager::Instance.get(); ads && !ads->IsInterstitialAdReady())
        ads->LoadInterstitial();
}

// Holds the game for `after` s of game time, then runs `then`.
inline Sequence afterCover(double after, std::function<void()> then) {
    co_await seconds(after);
    then();
}

// Leaving a screen: shows its cover and, 10 s of game time later, runs `then`; the wait belongs
// to the screen, so it ends if the screen goes first.
inline void leaveBehindCover(Component& screen, const Ref<Object>& cover, std::function<void()> then,
                             double after = kCoverSeconds) {
    setActive(cover, true);
    screen.start(afterCover(after, std::move(then)));
}
inline void leaveBehindCover(Component& screen, const Ref<Object>& cover, std::string scene,
                             double after = kCoverSeconds) {
    Engine& e = screen.engine();
    leaveBehindCover(
        screen, cover, [&e, scene = std::move(scene)] { e.loadScene(scene); }, after);
}

}  // namespace cs::screen
