// The sound service end to end: it stands from the first scene on, carries into the gameplay
// scene and gates the gameplay music on "Sound", as the runner's dump shows.
#include <gtest/gtest.h>

#include "engine/ui.h"
#include "game/career/game_manager.h"
#include "game/core/saved_keys.h"
#include "game/core/sound_manager.h"
#include "game/statics.h"
#include "session.h"

namespace cs::test {

namespace {

// The dump's entry for the object of that name.
nlohmann::json objectIn(const nlohmann::json& dump, const std::string& name) {
    for (const auto& o : dump["objects"])
        if (o["name"] == name) return o;
    return {};
}

}  // namespace

TEST(SoundSessionTest, GameplayMusicFollowsTheSoundSetting) {
    for (int sound : {0, 1}) {
        SCOPED_TRACE(sound);
        resetGameStatics();
        app::RunOptions o;
        o.scene = "GDPR";
        o.sets = {{"SelectMode", int32_t{2}}, {"SelectLevel", int32_t{3}}, {"SelectIem", int32_t{0}}};
        app::Session s(o);
        s.begin();
        s.step();
        ASSERT_TRUE(SoundManager::Instance) << "the first scene places the sound service";
        SoundManager* first = SoundManager::Instance.get();
        ASSERT_TRUE(s.engine().loadScene("Game_Play"));
        s.step();
        s.step();
        EXPECT_EQ(SoundManager::Instance.get(), first) << "the live service carries over";
        EXPECT_EQ(s.engine().world().findAllAny("SoundManager").size(), 1u);

        // The main menu's sound buttons write this; a sound service created later resets it.
        keys::Sound.set(s.engine().state(), sound);
        Object* ok = nullptr;
        for (int i = 0; i < 60 * 20; ++i, s.step())
            if ((ok = s.engine().world().find("ok_btn"))) break;
        ASSERT_NE(ok, nullptr);
        ok->get<Button>()->click();
        s.step();

        const nlohmann::json music = objectIn(s.dump(), "gamePlayBgMusic");
        ASSERT_TRUE(music.contains("playing"));
        EXPECT_EQ(music["playing"], sound == 0);
    }
}

}  // namespace cs::test
