/*
 * Appends events to a public in-memory list that callers can read or clear directly; names()
 * builds a new list on each call, with repeated names kept.
 */
#pragma once
// Test double: keeps every logged event in order.
#include <string>
#include <vector>

#include "services/analytics.h"

namespace cs {

class RecordingAnalytics : public AnalyticsService {
public:
    void logEvent(const std::string& name, const AnalyticsParams& params = {}) override {
        events.push_back({name, params});
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : events) out.push_back(e.name);
        return out;
    }

    std::vector<AnalyticsEvent> events;
};

}  // namespace cs
