#pragma once
// What moves in the city of "Game_Play" while nobody drives: traffic round the blocks, people on
// the pavements, roof fans, a turning sign, yard beacons, the yard's conveyor, a fountain, a
// dragon circling over the road to the yard and a spider on a hut in the yard. Cars and people
// have no bodies and give way, so none of them stands in a truck's way or stalls the bot.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace cs::scenes {

void placeCityLife(Engine& e);

// The same kinds of life for other scenes: someone walking to and fro over ground points (x, z),
// and a sign turning on a pole.
Object& placeWalker(Engine& e, const std::string& name, Color coat, const std::vector<glm::vec2>& points,
                    float speed = 1.3f);
Object& placeTurningSign(Engine& e, const std::string& name, glm::vec3 foot, Color board);

}  // namespace cs::scenes
