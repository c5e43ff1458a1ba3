#include "services/analytics.h"

namespace cs {

nlohmann::ordered_json toJson(const AnalyticsParams& params) {
    auto out = nlohmann::ordered_json::object();
    for (const auto& [name, value] : params) std::visit([&](const auto& v) { out[name] = v; }, value);
    return out;
}

}  // namespace cs
