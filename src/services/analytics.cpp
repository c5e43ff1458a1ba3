#include "services/analytics.h"

namespace cs {

nlohmann::ordered_json toJson(const AnalyticsParams& params) {
    auto out = nlohmann::ordered_json::object();
    // A pair, not a structured binding: clang 14 cannot capture bindings in a lambda.
    for (const auto& param : params) std::visit([&](const auto& v) { out[param.first] = v; }, param.second);
    return out;
}

}  // namespace cs
