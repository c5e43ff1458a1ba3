#pragma once
// The real scenes of the game, headless, with a scripted ad network that a test may switch on
// and a recording analytics service.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "support/ads_fixture.h"
#include "engine/audio.h"
#include "engine/engine.h"
#include "engine/ui.h"
#include "game/ads/admob_ads_manager.h"
#include "game/career/game_manager.h"
#include "game/core/sound_manager.h"
#include "game/menus/main_ui.h"
#include "scenes/build_list.h"
#include "support/game_harness.h"

namespace cs::test {

class FlowTest : public GameHarness {
protected:
    RecordingAnalytics analytics;
    FakeAdNetwork net;
    FakeAttribution attribution;
    DeployConfig cfg = testDeployConfig();

    void SetUp() override {
        engine.provide<AnalyticsService>(&analytics);
        engine.provide<DeployConfig>(&cfg);
        scenes::registerScenes(engine);
    }
    // The ad manager on the scripted network, initialised, as the app places it before the first
    // scene. Call before the first load.
    void withAds() {
        engine.provide<AdNetwork>(&net);
        engine.provide<AttributionService>(&attribution);
        addAdManager(engine);
    }
    AdmobAdsManager* ads() { return AdmobAdsManager::Instance.get(); }
    // Loads the scene and runs its first frame (scene-start handlers).
    void start(const std::string& scene) {
        engine.loadSceneNow(*engine.scenePosition(scene));
        frames(1);
        if (engine.service<AdNetwork>() && !net.initialized) net.finishInit();
    }

    SavedState& saved() { return engine.state(); }
    int showCalls(AdFormat f) { return net.count("show", f); }
    int loadCalls(AdFormat f) { return net.count("load", f); }
    int bannerShows() { return static_cast<int>(net.callsOf("showAdView").size()); }
    AudioSource* sound(Ref<AudioSource> SoundManager::*clip) {
        SoundManager* s = SoundManager::Instance.get();
        return s ? (s->*clip).get() : nullptr;
    }
};

}  // namespace cs::test
