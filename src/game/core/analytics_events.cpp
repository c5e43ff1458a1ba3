/*
 * Sends an event only when the analytics service exists and the device is reachable, otherwise
 * dropping it silently, and builds the event names for level and parking selection.
 */
#include "game/core/analytics_events.h"

#include "engine/engine.h"
#include "services/analytics.h"

namespace cs {

void logEventOnline(Engine& engine, std::string_view name) {
    auto* analytics = engine.service<AnalyticsService>();
    if (analytics && engine.device().reachable()) analytics->logEvent(std::string(name));
}

std::string levelSelectionLevelEvent(int n) { return "level_selection_level_" + std::to_string(n); }

std::string levelSelectionParkingEvent(int n) { return "level_selection_parking_" + std::to_string(n); }

}  // namespace cs
