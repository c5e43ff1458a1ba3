// The engine's random source: a seed replays the same draws, and every draw stays in its range.
#include "engine/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace cs::test {

// Draws long runs from Random under fixed seeds, and checks that a seed replays its draws and that
// range() keeps whole numbers and floats within bounds, with reversed, single-value and widest
// ranges included. Fixed seeds make the statistical limits give the same verdict on each run.
TEST(RandomTest, ASeedReplaysTheSameDrawsAndAnotherSeedDoesNot) {
    auto draws = [](uint64_t seed) {
        Random r(seed);
        std::vector<int64_t> out;
        for (int i = 0; i < 64; ++i) out.push_back(r.range(0, 1'000'000));
        out.push_back(static_cast<int64_t>(r.range(0.f, 1.f) * 1e6f));
        return out;
    };
    EXPECT_EQ(draws(42), draws(42));
    EXPECT_NE(draws(42), draws(43));
    EXPECT_NE(draws(0), draws(1)) << "seed 0 is a seed like any other";
    Random r(42);
    // Moves the stream off its start, so the match below can only come from reseed() rewinding it.
    r.range(0, 9);
    r.reseed(42);
    EXPECT_EQ(r.seed(), 42u);
    EXPECT_EQ(r.range(0, 1'000'000), draws(42)[0]) << "reseeding starts the stream again";
}

TEST(RandomTest, WholeNumbersCoverTheirRangeBothEndsIncluded) {
    Random r(7);
    std::array<int, 4> seen{};
    for (int i = 0; i < 4000; ++i) {
        const int32_t v = r.range(8, 11);
        ASSERT_GE(v, 8);
        ASSERT_LE(v, 11);
        // The two asserts above end the test on a stray value before it can index outside the
        // array.
        ++seen[static_cast<std::size_t>(v - 8)];
    }
    for (int n : seen) EXPECT_NEAR(n, 1000, 150) << "each of four values about a quarter of the time";
    for (int i = 0; i < 100; ++i) {
        const int32_t v = r.range(3, -2);
        ASSERT_GE(v, -2) << "a reversed range is taken the right way round";
        ASSERT_LE(v, 3);
    }
    EXPECT_EQ(r.range(5, 5), 5);
    constexpr int32_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    bool negative = false, positive = false;
    for (int i = 0; i < 100; ++i) {
        const int32_t v = r.range(lo, hi);
        negative |= v < 0;
        positive |= v > 0;
    }
    EXPECT_TRUE(negative && positive) << "the whole 32-bit range is drawn from";
}

TEST(RandomTest, FloatsStayWithinTheirRange) {
    Random r(9);
    float low = 1, high = -1;
    for (int i = 0; i < 10000; ++i) {
        const float v = r.range(-0.5f, 0.5f);
        ASSERT_GE(v, -0.5f);
        ASSERT_LE(v, 0.5f);
        low = std::min(low, v);
        high = std::max(high, v);
    }
    // Each end strip is 1% of the range, so about 100 of the 10000 draws should fall there.
    EXPECT_LT(low, -0.49f);
    EXPECT_GT(high, 0.49f);
    EXPECT_EQ(r.range(2.5f, 2.5f), 2.5f);
    const float v = r.range(5.f, 0.f);
    EXPECT_TRUE(v >= 0 && v <= 5);
    // The width of this range overflows a float to infinity, so a plain lo + t * (hi - lo) would
    // not stay finite.
    const float huge = r.range(-std::numeric_limits<float>::max(), std::numeric_limits<float>::max());
    EXPECT_TRUE(std::isfinite(huge));
}

}  // namespace cs::test
