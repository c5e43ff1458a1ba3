/*
 * Converts a float to int32_t, checking NaN and range before the cast.
 */
#include "game/core/saved_keys.h"

#include <cmath>

namespace cs {

int32_t wholeKilograms(float kg) {
    if (std::isnan(kg)) return 0;
    if (kg >= 2147483520.f) return INT32_MAX;
    if (kg <= -2147483648.f) return INT32_MIN;
    return static_cast<int32_t>(kg);
}

}  // namespace cs
