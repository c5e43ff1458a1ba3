// The truck's engine hum and the pause cover's loading panel, in the real gameplay scene.
#include "game/actors/engine_sound.h"

#include "engine/audio.h"
#include "game/core/saved_keys.h"
#include "support/play_fixture.h"

namespace cs::test {

using GamePlaySoundTest = PlayTest;

// The hum is followed through its conditions in turn: no driver, driver at rest, driver at speed,
// effects switched off. The pitch is compared with its own idle value, so no absolute pitch is
// fixed here.
TEST_F(GamePlaySoundTest, EngineHumsOnlyAtTheWheelAndRisesWithSpeed) {
    start(2, 3);
    Object& t = truck();
    AudioSource* hum = t.get<EngineSound>()->source.get();
    ASSERT_NE(hum, nullptr);
    seconds(1);
    EXPECT_FALSE(hum->isPlaying()) << "nobody at the wheel yet";
    takeTheWheel();
    ASSERT_TRUE(controllable(t));
    frames(2);
    EXPECT_TRUE(hum->isPlaying());
    const float idle = hum->pitch;
    engine.input().setAxis("Vertical", 1);
    seconds(4);
    EXPECT_GT(hum->pitch, idle + 0.1f);
    // The saved value 1 means silence, and it must take effect within a frame although the
    // throttle is still held.
    keys::Sound.set(engine.state(), 1);
    frames(1);
    EXPECT_FALSE(hum->isPlaying()) << "sound effects off";
}

// Resuming starts the loading panel. Its first text shows after one frame, the bar is just past
// half at about 5 s, and the panel is gone soon after 10 s.
TEST_F(GamePlaySoundTest, PauseCoverRunsItsLoadingTextsAndBar) {
    start(2, 3);
    seconds(5);
    ASSERT_TRUE(click("ok_btn"));
    ASSERT_TRUE(click("pause_btn"));
    ASSERT_TRUE(click("resume_btn"));
    frames(1);
    EXPECT_EQ(need("LoadingText").get<Label>()->text(), "Fetching Data");
    seconds(5);
    EXPECT_EQ(need("precntageText").get<Label>()->text(), "51%");
    seconds(5.1);
    EXPECT_FALSE(isShown("loading"));
}

}  // namespace cs::test
