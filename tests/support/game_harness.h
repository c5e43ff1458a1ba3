#pragma once
// The harness for the game's own code: each test starts with every cross-scene static as the
// app starts, whatever the test before it left there.
#include "game/statics.h"
#include "support/harness.h"

namespace cs::test {

class GameHarness : public Harness {
protected:
    GameHarness() { resetGameStatics(); }
};

}  // namespace cs::test
