/*
 * Builds the objects that carry the game's sound: a SoundManager root with one child object per
 * audio source, then a separate object for AdsManager. It does not check whether live copies exist
 * already; each component settles that for itself, SoundManager in onStart and AdsManager in
 * onCreate.
 */
#include "game/core/sound_services.h"

#include "engine/audio.h"
#include "game/core/audio_clips.h"
#include "engine/engine.h"
#include "game/core/ads_manager.h"
#include "game/core/sound_manager.h"

namespace cs {

namespace {

// Creates a child of parent that holds a single source and returns a reference to it.
// ClipInfo::loops is not consulted, so the caller's loop flag has to agree with the clip table by
// hand.
Ref<AudioSource> source(Engine& engine, Object& parent, const char* name, const char* clip, bool loop) {
    Object& o = engine.world().create(name, &parent);
    auto& a = o.add<AudioSource>();
    a.clip = clip;
    a.loop = loop;
    return a;
}

}  // namespace

void addSoundServices(Engine& engine) {
    // The sound service first: the music-and-links object uses it at its own scene start.
    Object& root = engine.world().create("SoundManager");
    auto& sm = root.add<SoundManager>();
    sm.mainMenuBgMusic = source(engine, root, "mainMenuBgMusic", clips::kMenuMusic, true);
    sm.gamePlayBgMusic = source(engine, root, "gamePlayBgMusic", clips::kGameplayMusic, true);
    sm.clickSound = source(engine, root, "clickSound", clips::kClick, false);
    sm.levelSelectionclickSound = source(engine, root, "levelSelectionclickSound", clips::kLevelClick, false);
    sm.checkPointSound = source(engine, root, "checkPointSound", clips::kCheckpoint, false);
    sm.winSound = source(engine, root, "winSound", clips::kWin, false);
    sm.lossSound = source(engine, root, "lossSound", clips::kLoss, false);
    sm.aud_nextback = source(engine, root, "aud_nextback", clips::kNextBack, false);
    sm.aud_giftSettingShop = source(engine, root, "aud_giftSettingShop", clips::kGift, false);
    // The horn is the one effect here that loops: it sounds until StopHornSound, while the other
    // effects end by themselves.
    sm.aud_horn = source(engine, root, "aud_horn", clips::kHorn, true);
    sm.aud_door_open = source(engine, root, "aud_door_open", clips::kDoorOpen, false);
    sm.aud_door_close = source(engine, root, "aud_door_close", clips::kDoorClose, false);
    sm.aud_attach = source(engine, root, "aud_attach", clips::kHook, false);
    sm.aud_garbageThrow = source(engine, root, "aud_garbageThrow", clips::kGarbageFall, false);

    // Kept out of the SoundManager root because each object is made persistent, or destroyed as a
    // duplicate, on its own.
    engine.world().create("AdsManager").add<AdsManager>();
}

}  // namespace cs
