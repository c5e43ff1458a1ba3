#pragma once
// What the menu screens do with the long-lived services and their widgets; every step is skipped
// when the service or the object is absent.
#include "engine/engine.h"
#include "engine/ref.h"
#include "engine/ui.h"
#include "game/ads/admob_ads_manager.h"
#include "game/core/screen_calls.h"
#include "game/core/sound_manager.h"

namespace cs::menus {

inline void playSound(void (SoundManager::*op)()) {
    if (SoundManager* s = SoundManager::Instance.get()) (s->*op)();
}

}  // namespace cs::menus
