#pragma once
// A headless engine with the ad manager on a scripted network, its report services and the
// deployment settings it reads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/log.h"
#include "game/ads/admob_ads_manager.h"
#include "game/career/game_manager.h"
#include "services/ad_network_fake.h"
#include "services/attribution.h"
#include "services/deploy_config.h"
#include "services/recording_analytics.h"
#include "support/game_harness.h"

namespace cs::test {

inline DeployConfig testDeployConfig() {
    DeployConfig c;
    c.sdkKey = std::string(86, 'k');
    c.interstitialAdUnitId = "1111111111111111";
    c.rewardedAdUnitId = "2222222222222222";
    c.bannerAdUnitId = "3333333333333333";
    c.mrecAdUnitIdLeft = "4444444444444444";
    c.appOpenAdUnitId = "5555555555555555";
    c.attributionAppKey = "abcdefabcdefabcd";
    c.adPlatformName = "VendorName";
    c.mediationPlatformName = "med";
    c.storeAppPage = "https://store.test/app?id=";
    c.appPackage = "com.test.game";
    c.developerPage = "https://store.test/dev";
    c.privacyPolicyPage = "https://www.test/privacy";
    return c;
}

class AdsTest : public GameHarness {
protected:
    FakeAdNetwork net;
    FakeAttribution attribution;
    RecordingAnalytics analytics;
    DeployConfig cfg = testDeployConfig();

    void SetUp() override {
        AdmobAdsManager::SpecialInterstitial = true;  // start-up must clear both
        AdmobAdsManager::OppenApp_Not_Shown = true;
        Log::clearCaptured();
        engine.provide<AdNetwork>(&net);
        engine.provide<AttributionService>(&attribution);
        engine.provide<AnalyticsService>(&analytics);
        engine.provide<DeployConfig>(&cfg);
    }
    // Places the manager as the first scene does and runs its start-up.
    AdmobAdsManager& startManager() {
        engine.addScene("first", [](Engine& e) { addAdManager(e); });
        engine.addScene("second", nullptr);
        engine.loadSceneNow(0);
        frames(1);
        return *AdmobAdsManager::Instance.get();
    }
    // Start-up and the network's initialised event, with the set-up calls forgotten.
    AdmobAdsManager& startInitialised() {
        AdmobAdsManager& m = startManager();
        net.finishInit();
        net.calls.clear();
        return m;
    }
    bool logged(const std::string& line) const {
        auto lines = Log::captured();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    int loads(AdFormat f) const { return net.count("load", f); }
};

}  // namespace cs::test
