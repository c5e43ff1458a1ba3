#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/block_pool.h"
#include "support/engine_fixture.h"

namespace cs::test {

namespace {
bool aligned(const void* p, std::size_t a) { return reinterpret_cast<std::uintptr_t>(p) % a == 0; }
}  // namespace

// Blocks of every size class and past the largest, taken, written, partly given back and taken
// again: each is aligned as the heap's, and none overlaps another still held.
TEST(BlockPool, BlocksAreAlignedAndKeepTheirContentsWhileOthersComeAndGo) {
    struct Held {
        unsigned char* p;
        std::size_t size;
        unsigned char fill;
    };
    std::vector<Held> held;
    unsigned char next = 1;
    auto take = [&](std::size_t size) {
        auto* p = static_cast<unsigned char*>(blocks::take(size));
        ASSERT_TRUE(aligned(p, 16)) << size;
        std::memset(p, next, size);
        held.push_back({p, size, next++});
    };
    for (int round = 0; round < 3; ++round) {
        for (std::size_t size = 1; size <= 700; size += 13) take(size);
        // Every other one back, then the same sizes again: freed blocks are taken again.
        std::vector<Held> kept;
        for (std::size_t i = 0; i < held.size(); ++i) {
            if (i % 2) {
                blocks::give(held[i].p, held[i].size);
            } else {
                kept.push_back(held[i]);
            }
        }
        held = kept;
        for (std::size_t size = 1; size <= 700; size += 26) take(size);
        for (const Held& h : held)
            ASSERT_TRUE(std::all_of(h.p, h.p + h.size, [&](unsigned char c) { return c == h.fill; })) << h.size;
    }
    for (const Held& h : held) blocks::give(h.p, h.size);
}

namespace {
struct Huge : Component {
    unsigned char bytes[2000] = {};
};
struct alignas(64) OverAligned : Component {
    float lane[16] = {};
};
}  // namespace

using BlockPoolTest = EngineTest;

// Components larger than the pool's blocks and over-aligned ones come from the heap with their
// own sizes, and go back to it when their object is destroyed (the sanitizer build checks each
// size given back against the size taken).
TEST_F(BlockPoolTest, ComponentsOfAnySizeAndAlignmentComeAndGo) {
    loadScene([](Engine&) {});
    Object& o = create("holder");
    auto& huge = o.add<Huge>();
    auto& wide = o.add<OverAligned>();
    EXPECT_TRUE(aligned(&wide, 64));
    huge.bytes[1999] = 7;
    wide.lane[15] = 1;
    engine.world().destroy(o);
    frames(1);
    EXPECT_EQ(engine.world().findAny("holder"), nullptr);
}

}  // namespace cs::test
