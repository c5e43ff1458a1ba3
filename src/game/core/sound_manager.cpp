/*
 * Plays and stops the game's sounds through two private helpers, which do nothing for a gated call
 * while the saved "Sound" setting is not 0. The setting is read again on each gated call, so a
 * change takes effect at the next one without restarting anything. The first copy to start becomes
 * Instance and persists.
 */
#include "game/core/sound_manager.h"

#include "engine/engine.h"
#include "game/core/saved_keys.h"

namespace cs {

Ref<SoundManager> SoundManager::Instance;

void SoundManager::onStart() {
    SoundManager* live = Instance.get();
    if (live && live != this) {
        engine().world().destroy(object());
        return;
    }
    Instance = this;
    engine().world().markPersistent(object());
}

bool SoundManager::soundOn() const { return keys::Sound.get(engine().state()) == 0; }

void SoundManager::play(const Ref<AudioSource>& s, bool gated) {
    if (gated && !soundOn()) return;
    s.with([](AudioSource& a) { a.play(); });
}

void SoundManager::stop(const Ref<AudioSource>& s, bool gated) {
    if (gated && !soundOn()) return;
    s.with([](AudioSource& a) { a.stop(); });
}

void SoundManager::PlayBGMusic() { play(mainMenuBgMusic, true); }
// Stopping music is ungated, so a track started while sound was on can still be stopped after the
// setting is turned off.
void SoundManager::StopBGMusic() { stop(mainMenuBgMusic, false); }
void SoundManager::PlayGamePlayMusic() { play(gamePlayBgMusic, true); }
void SoundManager::StopGamePlayMusic() { stop(gamePlayBgMusic, false); }

void SoundManager::ClickSound() {
    // This is the listener's volume, not the clip's: it stays at 1 after the click and affects
    // every other source heard.
    engine().audio().setListenerVolume(1);
    play(clickSound, false);
}

void SoundManager::LevelSelectionClick() { play(levelSelectionclickSound, true); }
// Stops rather than plays: that is what the operation has always done, and nothing calls it.
void SoundManager::CheckpointSoundPlay() { stop(checkPointSound, true); }
void SoundManager::WinSoundPlay() { play(winSound, true); }
void SoundManager::LossSoundPlay() { play(lossSound, true); }
void SoundManager::NextBackPlay() { play(aud_nextback, true); }
void SoundManager::giftSettingShopPlay() { play(aud_giftSettingShop, true); }
void SoundManager::PlayHornSound() { play(aud_horn, true); }
void SoundManager::StopHornSound() { stop(aud_horn, true); }
void SoundManager::PlayAttachSound() { play(aud_attach, true); }
void SoundManager::PlayDoorOpenSound() { play(aud_door_open, true); }
void SoundManager::PlayDoorCloseSound() { play(aud_door_close, true); }
void SoundManager::PlayGarbageThrowSound() { play(aud_garbageThrow, true); }

}  // namespace cs
