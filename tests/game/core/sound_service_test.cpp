// The sound service and the music-and-links object: gating on "Sound", one live copy across
// scenes, the first-run volume and the external pages.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/engine.h"
#include "game/core/ads_manager.h"
#include "game/core/saved_keys.h"
#include "game/core/sound_manager.h"
#include "game/core/sound_services.h"
#include "services/deploy_config.h"
#include "services/vehicle_controller.h"
#include "support/game_harness.h"

namespace cs::test {

// Both scenes add the same services, so going from one to the other creates second copies beside
// the live ones. They take positions 0 and 1, which puts a scene added by a test at 2.
class SoundServiceTest : public GameHarness {
protected:
    void SetUp() override {
        engine.addScene("one", [](Engine& e) { addSoundServices(e); });
        engine.addScene("two", [](Engine& e) { addSoundServices(e); });
    }
    // The frame runs the scene start. The reference returned is to the live copy, which must
    // outlast later scene loads.
    SoundManager& start() {
        engine.loadSceneNow(0);
        engine.frame(1.0 / 60);
        return *SoundManager::Instance.get();
    }
    static AudioSource& src(const Ref<AudioSource>& r) { return *r.get(); }
};

// The saved value reads the other way round from its name: 0 means sound is on and 1 means it is
// off.
TEST_F(SoundServiceTest, GatedOperationsPlayOnlyWhileSoundIsOn) {
    using Op = void (SoundManager::*)();
    // Pairs an operation with the source it acts on, both as member pointers, so one loop can
    // check them all on the same manager.
    struct Case {
        Op op;
        Ref<AudioSource> SoundManager::*source;
        bool playsWhenOn;  // false: the operation stops its source
    };
    // The last two stop their source. That includes CheckpointSoundPlay, which silences
    // checkPointSound despite its name.
    const Case gated[] = {
        {&SoundManager::PlayBGMusic, &SoundManager::mainMenuBgMusic, true},
        {&SoundManager::PlayGamePlayMusic, &SoundManager::gamePlayBgMusic, true},
        {&SoundManager::LevelSelectionClick, &SoundManager::levelSelectionclickSound, true},
        {&SoundManager::WinSoundPlay, &SoundManager::winSound, true},
        {&SoundManager::LossSoundPlay, &SoundManager::lossSound, true},
        {&SoundManager::NextBackPlay, &SoundManager::aud_nextback, true},
        {&SoundManager::giftSettingShopPlay, &SoundManager::aud_giftSettingShop, true},
        {&SoundManager::PlayHornSound, &SoundManager::aud_horn, true},
        {&SoundManager::PlayAttachSound, &SoundManager::aud_attach, true},
        {&SoundManager::PlayDoorOpenSound, &SoundManager::aud_door_open, true},
        {&SoundManager::PlayDoorCloseSound, &SoundManager::aud_door_close, true},
        {&SoundManager::PlayGarbageThrowSound, &SoundManager::aud_garbageThrow, true},
        {&SoundManager::StopHornSound, &SoundManager::aud_horn, false},
        {&SoundManager::CheckpointSoundPlay, &SoundManager::checkPointSound, false},
    };
    SoundManager& sm = start();
    for (int sound : {0, 1}) {
        keys::Sound.set(engine.state(), sound);
        for (const Case& c : gated) {
            SCOPED_TRACE(testing::Message()
                         << "Sound=" << sound << " source " << (sm.*c.source).get()->object().name());
            AudioSource& a = src(sm.*c.source);
            // Puts the source in the opposite state to the one the operation should bring about,
            // so a result left over from an earlier case can't pass.
            if (c.playsWhenOn)
                a.stop();
            else
                a.play();
            (sm.*c.op)();
            const bool acted = sound == 0;
            // An operation that acted leaves a playing source if it plays and a silent one if it
            // stops. With sound off nothing changes, so a source that was to be stopped is still
            // playing.
            EXPECT_EQ(a.isPlaying(), c.playsWhenOn ? acted : !acted);
        }
    }
}

TEST_F(SoundServiceTest, ClickAndStopsActWhateverSoundHolds) {
    SoundManager& sm = start();
    keys::Sound.set(engine.state(), 1);
    // Silenced first, so the 1 found after the click must have been set by ClickSound itself, even
    // with sound off.
    engine.audio().setListenerVolume(0);
    sm.ClickSound();
    EXPECT_TRUE(src(sm.clickSound).isPlaying());
    EXPECT_EQ(engine.audio().listenerVolume(), 1.f);

    src(sm.mainMenuBgMusic).play();
    src(sm.gamePlayBgMusic).play();
    sm.StopBGMusic();
    sm.StopGamePlayMusic();
    EXPECT_FALSE(src(sm.mainMenuBgMusic).isPlaying());
    EXPECT_FALSE(src(sm.gamePlayBgMusic).isPlaying());
}

// Loads a second scene with its own copies of the services. The copies must remove themselves
// without touching the saved settings, the live instances or the music that is playing.
TEST_F(SoundServiceTest, LaterCopiesGiveWayAndLeaveTheSettingsAsSaved) {
    SoundManager& first = start();
    AdsManager* ads = AdsManager::Instance.get();
    ASSERT_NE(ads, nullptr);
    src(first.mainMenuBgMusic).play();
    keys::Sound.set(engine.state(), 1);
    // Differs from the 1.0 that a first run stores, so a later copy that repeated the first-run
    // step would be noticed.
    keys::Volume.set(engine.state(), 0.3f);

    ASSERT_TRUE(engine.loadScene("two"));
    engine.frame(1.0 / 60);  // the scene loads at the end of this frame
    engine.frame(1.0 / 60);  // its scene start
    engine.frame(1.0 / 60);  // its destruction at the end of that frame
    // The fallback of -1 can't be mistaken for a saved setting, so an erased key would fail here.
    EXPECT_EQ(keys::Sound.get(engine.state(), -1), 1);
    EXPECT_FLOAT_EQ(keys::Volume.get(engine.state(), 0), 0.3f);
    EXPECT_EQ(SoundManager::Instance.get(), &first);
    EXPECT_EQ(AdsManager::Instance.get(), ads);
    EXPECT_EQ(engine.world().findAllAny("SoundManager").size(), 1u);
    EXPECT_EQ(engine.world().findAllAny("AdsManager").size(), 1u);
    EXPECT_TRUE(src(first.mainMenuBgMusic).isPlaying()) << "the live music plays on across the load";
}

TEST_F(SoundServiceTest, FirstRunStoresTheVolumeAndLaterStartsApplyIt) {
    // The source is built at 0.2, so the 1.0 seen after the start can't be its own value and must
    // have come from the stored volume.
    engine.addScene("quiet", [](Engine& e) {
        addSoundServices(e);
        e.world().findAny("mainMenuBgMusic")->get<AudioSource>()->volume = 0.2f;
    });
    engine.loadSceneNow(2);
    engine.frame(1.0 / 60);
    SoundManager& sm = *SoundManager::Instance.get();
    EXPECT_EQ(keys::FirstVolume.get(engine.state(), 0), 1.0f);
    EXPECT_EQ(keys::Volume.get(engine.state(), 0), 1.0f);
    EXPECT_EQ(src(sm.mainMenuBgMusic).volume, 1.0f) << "set from the stored volume at the start";

    AdsManager& ads = *AdsManager::Instance.get();
    src(sm.mainMenuBgMusic).play();
    // The number of plays so far. If it is unchanged at the end, the music ran on through muting
    // and unmuting instead of starting over.
    const unsigned plays = src(sm.mainMenuBgMusic).playCount();
    ads.set_vol_bgMusic(0.4f);
    EXPECT_FLOAT_EQ(keys::Volume.get(engine.state(), 0), 0.4f);
    ads.stop_bgMusic();
    EXPECT_TRUE(src(sm.mainMenuBgMusic).isPlaying()) << "silent, not stopped";
    EXPECT_EQ(src(sm.mainMenuBgMusic).volume, 0.f);
    // Brings back the chosen 0.4 and not full volume, so muting must not lose the setting.
    ads.play_bgMusic();
    EXPECT_FLOAT_EQ(src(sm.mainMenuBgMusic).volume, 0.4f);
    EXPECT_EQ(src(sm.mainMenuBgMusic).playCount(), plays) << "not restarted";
}

// The flag is set while the scene is being built, before its start, because the erase happens when
// the scene starts.
TEST_F(SoundServiceTest, DeleteAllErasesTheSavedStateAtSceneStart) {
    keys::TotalCash.set(engine.state(), 900);
    engine.addScene("wipe", [](Engine& e) {
        addSoundServices(e);
        e.world().findAny("AdsManager")->get<AdsManager>()->isDeleteAll = true;
    });
    engine.loadSceneNow(2);
    engine.frame(1.0 / 60);
    EXPECT_FALSE(engine.state().hasKey("TotalCash"));
    // Had the first-run check come before the erase, its value would have been wiped too and this
    // would read the fallback 0.
    EXPECT_EQ(keys::FirstVolume.get(engine.state(), 0), 1.0f) << "the first-run check follows the erase";
}

TEST_F(SoundServiceTest, PagesAndSteeringMode) {
    start();
    AdsManager& ads = *AdsManager::Instance.get();
    ads.rateUs();  // no deployment settings: nothing opens
    EXPECT_TRUE(engine.device().openedPages().empty());

    DeployConfig cfg;
    cfg.storeAppPage = "https://store.test/app?id=";
    cfg.appPackage = "com.test.game";
    cfg.developerPage = "https://store.test/dev";
    cfg.privacyPolicyPage = "https://www.test/privacy";
    // The engine is given the address of cfg, so the page changed further down takes effect
    // without providing it again.
    engine.provide<DeployConfig>(&cfg);
    // The store page and the package name are joined as they are, so the setting has to end where
    // the package name begins.
    ads.rateUs();
    ads.moeGame();
    ads.privacyPolicy();
    EXPECT_EQ(engine.device().openedPages(),
              (std::vector<std::string>{"https://store.test/app?id=com.test.game", "https://store.test/dev",
                                        "https://www.test/privacy"}));
    cfg.developerPage = "file:///etc/passwd";  // a bad setting never reaches the system
    ads.moeGame();
    // Still the three pages from before: a file address is refused and opens nothing.
    EXPECT_EQ(engine.device().openedPages().size(), 3u);

    auto& settings = VehicleSettings::of(engine);
    struct Case {
        int val;
        MobileSteering expect;
    };
    // Starts from a mode that no case expects, so the first call must really change it. A value of
    // 7 has no mode of its own and gives TouchScreen, like 0.
    settings.mobileSteering = MobileSteering::Joystick;
    for (const Case& c : {Case{2, MobileSteering::Gyro}, Case{1, MobileSteering::SteeringWheel},
                          Case{0, MobileSteering::TouchScreen}, Case{7, MobileSteering::TouchScreen}}) {
        // Stopped before each call, since choosing a steering mode must also set the game running
        // again at normal speed.
        engine.clock().setTimeScale(0);
        ads.setControler(c.val);
        EXPECT_EQ(settings.mobileSteering, c.expect) << c.val;
        EXPECT_EQ(engine.clock().timeScale(), 1.f);
    }
}

}  // namespace cs::test
