#pragma once
// The sound service: menu and gameplay music and the interface and truck sounds, gated on the
// saved "Sound" setting (0 on, 1 off). One live copy survives scene loads; later copies
// destroy themselves when their scene starts. No copy writes the settings: "Sound" is the main
// menu's to reset, "Volume" is the player's, stored once on a first run by AdsManager.
#include "engine/audio.h"
#include "engine/object.h"
#include "engine/ref.h"

namespace cs {

class SoundManager : public Component {
public:
    static Ref<SoundManager> Instance;

    // One clip each, set by the scene.
    Ref<AudioSource> mainMenuBgMusic;
    Ref<AudioSource> gamePlayBgMusic;
    Ref<AudioSource> clickSound;
    Ref<AudioSource> levelSelectionclickSound;
    Ref<AudioSource> checkPointSound;
    Ref<AudioSource> winSound;
    Ref<AudioSource> lossSound;
    Ref<AudioSource> aud_nextback;
    Ref<AudioSource> aud_giftSettingShop;
    Ref<AudioSource> aud_horn;
    Ref<AudioSource> aud_door_open;
    Ref<AudioSource> aud_door_close;
    Ref<AudioSource> aud_attach;
    Ref<AudioSource> aud_garbageThrow;

    // Gated operations act only while "Sound" reads 0; StopBGMusic, StopGamePlayMusic and
    // ClickSound act whatever it holds.
    void PlayBGMusic();
    void StopBGMusic();
    void PlayGamePlayMusic();
    void StopGamePlayMusic();
    void ClickSound();
    void LevelSelectionClick();
    void CheckpointSoundPlay();
    void WinSoundPlay();
    void LossSoundPlay();
    void NextBackPlay();
    void giftSettingShopPlay();
    void PlayHornSound();
    void StopHornSound();
    void PlayAttachSound();
    void PlayDoorOpenSound();
    void PlayDoorCloseSound();
    void PlayGarbageThrowSound();

    void onStart() override;

private:
    bool soundOn() const;
    void play(const Ref<AudioSource>& s, bool gated);
    void stop(const Ref<AudioSource>& s, bool gated);
};

}  // namespace cs
