#pragma once
// The values that cross scenes while the app runs (never saved), by class and field, for the
// runner's dump and for tests.
#include <nlohmann/json.hpp>

namespace cs {

nlohmann::json gameStatics();
// Puts every one of them back to its value at app start.
void resetGameStatics();

}  // namespace cs
