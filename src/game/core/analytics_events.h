#pragma once
// How screens report to analytics: only while the device is online, and nothing is queued for
// later. Callers do their own work first, so being offline changes nothing else.
#include <string>
#include <string_view>

namespace cs {

class Engine;

void logEventOnline(Engine& engine, std::string_view name);

// "level_selection_level_" + n, with the career level number as the button passes it.
std::string levelSelectionLevelEvent(int n);
// "level_selection_parking_" + n, with the parking level index as the button passes it.
std::string levelSelectionParkingEvent(int n);

}  // namespace cs
