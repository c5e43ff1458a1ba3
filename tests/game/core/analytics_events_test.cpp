/*
 * Checks that an event is sent only while the device is online, and that the event names for
 * levels are built from the number unchanged.
 */
#include "game/core/analytics_events.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "services/recording_analytics.h"

namespace cs {
namespace {

TEST(AnalyticsEvents, LoggedOnlyWhileOnlineAndNeverQueued) {
    Engine engine;
    RecordingAnalytics analytics;
    engine.provide<AnalyticsService>(&analytics);
    engine.device().setReachability(Reachability::Offline);
    logEventOnline(engine, "main_menu_play");
    engine.device().setReachability(Reachability::Online);
    logEventOnline(engine, "main_menu_setting");
    // Comparing the whole list shows that the event logged offline was dropped: it did not follow
    // once the device was online again.
    EXPECT_EQ(analytics.names(), std::vector<std::string>{"main_menu_setting"});
}

TEST(AnalyticsEvents, LevelNamesCarryTheNumberAsPassed) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {levelSelectionLevelEvent(7), "level_selection_level_7"},
        {levelSelectionLevelEvent(30), "level_selection_level_30"},
        {levelSelectionParkingEvent(0), "level_selection_parking_0"},
        {levelSelectionParkingEvent(19), "level_selection_parking_19"},
    };
    // The number is neither shifted nor padded, so 0 stays 0.
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

}  // namespace
}  // namespace cs
