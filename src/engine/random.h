#pragma once
// The game's one random source. Every random choice of the game and of the mini-game kits draws
// from it, so a seed and a script replay a run exactly. The draws are our own arithmetic on a
// fixed generator (no standard distributions, whose results differ between libraries), so a
// seed means the same run on every build.
#include <cstdint>

namespace cs {

class Random {
public:
    explicit Random(uint64_t seed = 0) { reseed(seed); }

    void reseed(uint64_t seed) {
        seed_ = seed;
        state_ = seed;
    }
    uint64_t seed() const { return seed_; }

    // 32 uniformly random bits.
    uint32_t bits();
    // A whole number from a to b, both included; a reversed range is taken the right way round.
    int32_t range(int32_t a, int32_t b);
    // A float from a to b, both included; a reversed range is taken the right way round.
    float range(float a, float b);

private:
    uint64_t seed_ = 0;
    uint64_t state_ = 0;
};

}  // namespace cs
