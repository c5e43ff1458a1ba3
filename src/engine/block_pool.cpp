#include "engine/block_pool.h"

namespace cs::blocks {

namespace {

constexpr std::size_t kGrain = 16;  // as the heap aligns
constexpr std::size_t kLargest = 512;
constexpr std::size_t kSizes = kLargest / kGrain;
constexpr std::size_t kRun = 16 * 1024;

struct Free {
    Free* next;
};

// Per thread, so no lock is needed; a block freed on another thread joins that thread's list.
struct Pool {
    Free* free[kSizes] = {};
    char* next = nullptr;
    char* end = nullptr;
};
constinit thread_local Pool pool;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif

}  // namespace

void* take(std::size_t size) {
    if (!kPooled || size == 0 || size > kLargest) return ::operator new(size);
    const std::size_t k = (size - 1) / kGrain;
    if (Free* f = pool.free[k]) {
        pool.free[k] = f->next;
        return f;
    }
    const std::size_t bytes = (k + 1) * kGrain;
    if (static_cast<std::size_t>(pool.end - pool.next) < bytes) {
        // The rest of the run (less than one block of the largest size) stays unused.
        pool.next = static_cast<char*>(::operator new(kRun));
        pool.end = pool.next + kRun;
    }
    void* p = pool.next;
    pool.next += bytes;
    return p;
}

void give(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (!kPooled || size == 0 || size > kLargest) {
        ::operator delete(p, size);
        return;
    }
    auto* f = static_cast<Free*>(p);
    const std::size_t k = (size - 1) / kGrain;
    f->next = pool.free[k];
    pool.free[k] = f;
}

}  // namespace cs::blocks
