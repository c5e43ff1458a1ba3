#include "game/core/sound_services.h"

#include "engine/audio.h"
#include "engine/engine.h"
#include "game/core/ads_manager.h"
#include "game/core/sound_manager.h"

namespace cs {

namespace {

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
    sm.mainMenuBgMusic = source(engine, root, "mainMenuBgMusic", "menu_music", true);
    sm.gamePlayBgMusic = source(engine, root, "gamePlayBgMusic", "gameplay_music", true);
    sm.clickSound = source(engine, root, "clickSound", "click", false);
    sm.levelSelectionclickSound = source(engine, root, "levelSelectionclickSound", "level_click", false);
    sm.checkPointSound = source(engine, root, "checkPointSound", "checkpoint", false);
    sm.winSound = source(engine, root, "winSound", "win", false);
    sm.lossSound = source(engine, root, "lossSound", "loss", false);
    sm.aud_nextback = source(engine, root, "aud_nextback", "next_back", false);
    sm.aud_giftSettingShop = source(engine, root, "aud_giftSettingShop", "gift_setting_shop", false);
    sm.aud_horn = source(engine, root, "aud_horn", "horn", true);
    sm.aud_door_open = source(engine, root, "aud_door_open", "door_open", false);
    sm.aud_door_close = source(engine, root, "aud_door_close", "door_close", false);
    sm.aud_attach = source(engine, root, "aud_attach", "attach", false);
    sm.aud_garbageThrow = source(engine, root, "aud_garbageThrow", "garbage_throw", false);

    engine.world().create("AdsManager").add<AdsManager>();
}

}  // namespace cs
