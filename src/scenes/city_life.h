#pragma once
// What moves in the city of "Game_Play" while nobody drives: traffic round the blocks, people on
// the pavements, roof fans, a turning sign, yard beacons, the yard's conveyor, a fountain, a
// dragon circling over the road to the yard and a spider on a hut in the yard. Cars and people
// have no bodies and give way, so none of them stands in a truck's way or stalls the bot.
#include "engine/engine.h"

namespace cs::scenes {

void placeCityLife(Engine& e);

}  // namespace cs::scenes
