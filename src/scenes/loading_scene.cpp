#include "scenes/loading_scene.h"

#include "game/career/play_ui.h"
#include "game/core/sound_services.h"
#include "game/menus/loading_screen.h"
#include "scenes/ad_kit.h"
#include "scenes/scene_kit.h"

namespace cs::scenes {

void buildLoading(Engine& e) {
    addSoundServices(e);
    Object& c = kit::canvas(e, "Canvas");
    // The mini games' way home: the same cover, rectangle and texts as the other screens'.
    Object& cover = kit::loadingCover(e, "loading", &c);
    auto& typing = kit::label(e, "loading_text", &cover, {{0.5f, 0.25f}, {600, 80}}, "", 44).add<Instruction>();
    typing.textEntered = "Loading...";
    typing.charPrintDelay = 0.12f;
    c.add<LoadingScreen>();
}

}  // namespace cs::scenes
