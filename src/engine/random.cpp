#include "engine/random.h"

#include <utility>

namespace cs {

uint32_t Random::bits() {
    // splitmix64: every seed, 0 included, gives a full-period, well-mixed stream.
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

int32_t Random::range(int32_t a, int32_t b) {
    if (b < a) std::swap(a, b);
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a) + 1;  // 1 .. 2^32
    // Multiply-and-shift with rejection of the few values that would favour low results.
    const uint64_t reject = (uint64_t{1} << 32) % span;
    uint64_t m = static_cast<uint64_t>(bits()) * span;
    while ((m & 0xffffffffull) < reject) m = static_cast<uint64_t>(bits()) * span;
    return static_cast<int32_t>(static_cast<int64_t>(a) + static_cast<int64_t>(m >> 32));
}

float Random::range(float a, float b) {
    if (b < a) std::swap(a, b);
    if (a == b) return a;
    // 24 bits: as many as a float's mantissa holds, 0 and 1 both reachable.
    const double u = static_cast<double>(bits() >> 8) / static_cast<double>((1u << 24) - 1);
    const float v = static_cast<float>(a + (static_cast<double>(b) - a) * u);
    return v < a ? a : v > b ? b : v;
}

}  // namespace cs
