#pragma once
// The analytics event service as the game sees it: named events, a few with named parameters.
// Delivery is the service's business; the game only logs.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace cs {

using AnalyticsParam = std::variant<std::string, double, int64_t>;
using AnalyticsParams = std::vector<std::pair<std::string, AnalyticsParam>>;

struct AnalyticsEvent {
    std::string name;
    AnalyticsParams params;
    bool operator==(const AnalyticsEvent&) const = default;
};

class AnalyticsService {
public:
    virtual ~AnalyticsService() = default;
    virtual void logEvent(const std::string& name, const AnalyticsParams& params = {}) = 0;
};

// Parameters as one JSON object, in the order given.
nlohmann::ordered_json toJson(const AnalyticsParams& params);

}  // namespace cs
