#include "scenes/loading_scene.h"

#include "game/career/play_ui.h"
#include "game/core/sound_services.h"
#include "game/menus/loading_screen.h"
#include "scenes/scene_kit.h"

namespace cs::scenes {

void buildLoading(Engine& e) {
    addSoundServices(e);
    Object& c = kit::canvas(e, "Canvas");
    kit::panel(e, "loading", &c, {{0.5f, 0.5f}, {kCanvasWidth, kCanvasHeight}}, Color{0.03f, 0.04f, 0.06f, 1});
    auto& typing = kit::label(e, "loading_text", &c, {{0.5f, 0.5f}, {600, 80}}, "", 44).add<Instruction>();
    typing.textEntered = "Loading...";
    typing.charPrintDelay = 0.12f;
    c.add<LoadingScreen>();
}

}  // namespace cs::scenes
