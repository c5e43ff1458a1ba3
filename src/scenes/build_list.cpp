#include "scenes/build_list.h"

#include "scenes/game_play_scene.h"

namespace cs::scenes {

void registerScenes(Engine& e) {
    // Scenes without a builder yet load empty.
    e.addScene("GDPR", nullptr);
    e.addScene("Splash", nullptr);
    e.addScene("Main_menu screen", nullptr);
    e.addScene("Game_intro", nullptr);
    e.addScene("Game_Play", buildGamePlay);
    e.addScene("End level screen", nullptr);
    e.addScene("ParkingMode", nullptr);
    e.addScene("Loading", nullptr);
    e.addScene("CarChaseGame", nullptr);
    e.addScene("CS_Game", nullptr);
    e.addScene("CarChaseGame2", nullptr);
    e.addScene("CS_Game2", nullptr);
}

}  // namespace cs::scenes
