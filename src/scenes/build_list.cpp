/*
 * Gives the engine the name and builder function of each scene, in an order that fixes the scene's
 * index.
 */
#include "scenes/build_list.h"

#include "scenes/boot_scenes.h"
#include "scenes/chase_scene.h"
#include "scenes/game_play_scene.h"
#include "scenes/intro_scene.h"
#include "scenes/level_end_scene.h"
#include "scenes/loading_scene.h"
#include "scenes/main_menu_scene.h"
#include "scenes/parking_scene.h"
#include "scenes/zigzag_scene.h"

namespace cs::scenes {

// A line inserted in the middle shifts the scenes after it: Loading, now at 7, would become 8.
void registerScenes(Engine& e) {
    e.addScene("GDPR", buildGDPR);
    e.addScene("Splash", buildSplash);
    e.addScene("Main_menu screen", buildMainMenu);
    e.addScene("Game_intro", buildGameIntro);
    e.addScene("Game_Play", buildGamePlay);
    e.addScene("End level screen", buildLevelEnd);
    e.addScene("ParkingMode", buildParkingMode);
    // The chase scenes refer to this name in mainMenuLevelName, so both must change together.
    e.addScene("Loading", buildLoading);
    e.addScene("CarChaseGame", buildCarChaseGame);
    e.addScene("CS_Game", buildCSGame);
    e.addScene("CarChaseGame2", buildCarChaseGame2);
    e.addScene("CS_Game2", buildCSGame2);
}

}  // namespace cs::scenes
