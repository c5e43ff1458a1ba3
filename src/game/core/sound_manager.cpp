#include "game/core/sound_manager.h"

namespace cs {

Ref<SoundManager> SoundManager::Instance;

void SoundManager::PlayBGMusic() {}
void SoundManager::StopBGMusic() {}
void SoundManager::PlayGamePlayMusic() {}
void SoundManager::StopGamePlayMusic() {}
void SoundManager::ClickSound() {}
void SoundManager::LevelSelectionClick() {}
void SoundManager::CheckpointSoundPlay() {}
void SoundManager::WinSoundPlay() {}
void SoundManager::LossSoundPlay() {}
void SoundManager::NextBackPlay() {}
void SoundManager::giftSettingShopPlay() {}
void SoundManager::PlayHornSound() {}
void SoundManager::StopHornSound() {}
void SoundManager::PlayAttachSound() {}
void SoundManager::PlayDoorOpenSound() {}
void SoundManager::PlayDoorCloseSound() {}
void SoundManager::PlayGarbageThrowSound() {}

}  // namespace cs
