/*
 * Runs the splash as three independent timed sequences, all started together by onStart. None
 * waits for another, so their order comes from their delays alone, and changing one delay means
 * checking it against the other two.
 */
#include "game/menus/splash_manager.h"

#include "engine/engine.h"
#include "game/ads/admob_ads_manager.h"
#include "game/core/saved_keys.h"

namespace cs {

void SplashManager::onStart() {
    keys::gameplay_intro.set(engine().state(), 0);
    start(appOpenAd());
    start(toMainMenu());
    start(loadingMessages());
}

Sequence SplashManager::appOpenAd() {
    co_await seconds(7);
    AdmobAdsManager::Instance.with([](AdmobAdsManager& a) { a.ShowAppOpenAd(); });
}

Sequence SplashManager::toMainMenu() {
    co_await seconds(10);
    engine().loadScene("Main_menu screen");
}

Sequence SplashManager::loadingMessages() {
    static const char* const kSteps[] = {"Fetching Data..",       "Fetching Data.....",
                                         "Loading Characters..",  "Loading Characters.....",
                                         "Processing All Data..", "Processing All Data....."};
    // Six messages of 1.5 s each take 9 s, so the green closing text stands for about one second
    // before toMainMenu loads the menu at 10 s.
    for (const char* step : kSteps) {
        LoadingText.with([step](Label& l) { l.setText(step); });
        co_await seconds(1.5);
    }
    LoadingText.with([](Label& l) {
        l.setText("Processing Complete.....");
        l.color = Color{0, 1, 0, 1};
    });
}

}  // namespace cs
