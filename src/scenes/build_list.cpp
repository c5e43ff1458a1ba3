#include "scenes/build_list.h"

#include "scenes/boot_scenes.h"
#include "scenes/game_play_scene.h"
#include "scenes/intro_scene.h"
#include "scenes/level_end_scene.h"
#include "scenes/main_menu_scene.h"
#include "scenes/parking_scene.h"

namespace cs::scenes {

void registerScenes(Engine& e) {
    // Scenes without a builder yet load empty.
    e.addScene("GDPR", buildGDPR);
    e.addScene("Splash", buildSplash);
    e.addScene("Main_menu screen", buildMainMenu);
    e.addScene("Game_intro", buildGameIntro);
    e.addScene("Game_Play", buildGamePlay);
    e.addScene("End level screen", buildLevelEnd);
    e.addScene("ParkingMode", buildParkingMode);
    e.addScene("Loading", nullptr);
    e.addScene("CarChaseGame", nullptr);
    e.addScene("CS_Game", nullptr);
    e.addScene("CarChaseGame2", nullptr);
    e.addScene("CS_Game2", nullptr);
}

}  // namespace cs::scenes
