#pragma once
// Delayed calls and timed sequences, all owned by a component.
// - Calls and resumes run in order of due time, ties in the order they were scheduled.
// - A due time counts from the clock reading of the frame it was scheduled in; it is reached
//   when the frame's clock is within Clock::kTimeEpsilon of it.
// - Anything scheduled while the queue runs waits for the next frame, so a zero delay can
//   never spin.
// - A delayed call lapses when its owner is destroyed or cancels its calls; a sequence ends
//   when its owner is destroyed or hidden (the Object tells the scheduler).
#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

#include "engine/clock.h"
#include "engine/ref.h"
#include "engine/sequence.h"

namespace cs {

class Component;

class Scheduler {
public:
    explicit Scheduler(const Clock& clock) : clock_(clock) {}
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // owner may be null: the call then belongs to the engine and lapses only on clear().
    void callLater(Component* owner, double delay, std::function<void()> fn, WaitClock clock = WaitClock::Game);
    // Starts the sequence at once (it runs to its first wait before this returns).
    void start(Component* owner, Sequence seq);
    void cancelSequences(const Component* owner);

    // Runs everything that is due at the current clock reading.
    void run();
    // Drops every pending call and sequence.
    void clear();

    std::size_t pendingCalls() const;
    std::size_t runningSequences() const { return liveSequences_; }

    // Used by the awaiters.
    void suspend(Sequence::Handle h, WaitClock clock, double seconds);

private:
    struct Entry {
        double due;
        uint64_t order;
        uint32_t slot;
        uint32_t generation;
        bool isSequence;
        bool operator>(const Entry& o) const { return due != o.due ? due > o.due : order > o.order; }
    };
    using Heap = std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>>;

    struct CallSlot {
        std::function<void()> fn;
        Ref<Component> owner;
        bool owned = false;
        uint32_t cancelEpoch = 0;
        uint32_t generation = 0;
        bool live = false;
    };
    struct SeqSlot {
        Sequence::Handle handle;
        Ref<Component> owner;
        const Component* ownerPtr = nullptr;
        uint32_t generation = 0;
        bool live = false;
        bool running = false;    // inside resume(): must not be destroyed under its feet
        bool cancelled = false;  // cancelled while running; freed when it suspends
    };
    struct OwnerSeqs {
        std::vector<std::pair<uint32_t, uint32_t>> slots;  // (slot, generation), may be stale
        int live = 0;
    };

    uint32_t allocCall();
    uint32_t allocSeq();
    void freeSeq(uint32_t slot);
    void resume(uint32_t slot);
    void runHeap(Heap& heap, double now, uint64_t orderLimit);
    Heap& heapFor(WaitClock c) { return c == WaitClock::Real ? realHeap_ : gameHeap_; }
    double now(WaitClock c) const { return c == WaitClock::Real ? clock_.unscaledTime() : clock_.time(); }

    const Clock& clock_;
    Heap gameHeap_;
    Heap realHeap_;
    std::vector<Entry> nextFrame_;
    std::vector<CallSlot> calls_;
    std::vector<uint32_t> freeCalls_;
    std::vector<SeqSlot> seqs_;
    std::vector<uint32_t> freeSeqs_;
    std::unordered_map<const Component*, OwnerSeqs> byOwner_;
    std::size_t liveSequences_ = 0;
    uint64_t order_ = 0;
};

}  // namespace cs
