/*
 * Runs delayed callbacks and timed coroutines from one pass per run() call. callLater() and
 * suspend() turn a request into a small entry naming a slot, and runHeap() later pops the due
 * entries and calls the function or resumes the coroutine. Slots are reused, so an entry also
 * carries its slot's generation, and one that no longer matches is dropped when popped instead of
 * being searched for on cancel. The counter order_ is shared by calls and sequences: it breaks
 * ties and separates older entries from those added during a pass.
 */
#include "engine/scheduler.h"

#include "engine/object.h"

namespace cs {


// Relies on start() having filled in the promise's scheduler and slot before the first step.
void WaitAwaiter::await_suspend(Sequence::Handle h) const {
    h.promise().scheduler->suspend(h, clock, seconds);
}

Scheduler::~Scheduler() { clear(); }

uint32_t Scheduler::allocCall() {
    if (!freeCalls_.empty()) {
        uint32_t s = freeCalls_.back();
        freeCalls_.pop_back();
        return s;
    }
    calls_.emplace_back();
    return static_cast<uint32_t>(calls_.size() - 1);
}

uint32_t Scheduler::allocSeq() {
    if (!freeSeqs_.empty()) {
        uint32_t s = freeSeqs_.back();
        freeSeqs_.pop_back();
        return s;
    }
    seqs_.emplace_back();
    return static_cast<uint32_t>(seqs_.size() - 1);
}

void Scheduler::callLater(Component* owner, double delay, std::function<void()> fn, WaitClock clock) {
    const uint32_t slot = allocCall();
    CallSlot& c = calls_[slot];
    c.fn = std::move(fn);
    c.owner = Ref<Component>(owner);
    c.owned = owner != nullptr;
    c.cancelEpoch = owner ? owner->invokeEpoch() : 0;
    c.live = true;
    ++c.generation;
    // At clock 10.0 a delay of 1.5 is due at 11.5, and a delay of -2 at 10.0. Frame entries ignore
    // the delay, as run() replaces their due time.
    const Entry e{now(clock) + (delay > 0 ? delay : 0), order_++, slot, c.generation, false};
    if (clock == WaitClock::Frame)
        nextFrame_.push_back(e);
    else
        heapFor(clock).push(e);
}

void Scheduler::start(Component* owner, Sequence seq) {
    Sequence::Handle h = seq.release();
    if (!h) return;
    const uint32_t slot = allocSeq();
    SeqSlot& s = seqs_[slot];
    s.handle = h;
    s.owner = Ref<Component>(owner);
    s.ownerPtr = owner;
    s.live = true;
    ++s.generation;
    ++liveSequences_;
    h.promise().scheduler = this;
    h.promise().slot = slot;
    if (owner) {
        OwnerSeqs& o = byOwner_[owner];
        // Finished sequences leave stale places behind while a long one keeps the owner
        // listed: drop them once they are half the list, so a cancel costs what is running.
        if (o.slots.size() >= 16 && o.slots.size() >= 2 * static_cast<std::size_t>(o.live)) {
            // With 16 places and 8 live, 16 >= 2 * 8 prunes; with 9 live the list just grows.
            std::erase_if(o.slots, [&](const std::pair<uint32_t, uint32_t>& p) {
                const SeqSlot& q = seqs_[p.first];
                return !q.live || q.generation != p.second || q.ownerPtr != owner;
            });
        }
        o.slots.emplace_back(slot, s.generation);
        ++o.live;
    }
    resume(slot);
}

void Scheduler::suspend(Sequence::Handle h, WaitClock clock, double secs) {
    const uint32_t slot = h.promise().slot;
    const Entry e{now(clock) + (secs > 0 ? secs : 0), order_++, slot, seqs_[slot].generation, true};
    if (clock == WaitClock::Frame)
        nextFrame_.push_back(e);
    else
        heapFor(clock).push(e);
}

void Scheduler::resume(uint32_t slot) {
    Sequence::Handle h = seqs_[slot].handle;
    seqs_[slot].running = true;
    h.resume();
    // seqs_ may have grown during the step: index again.
    SeqSlot& s = seqs_[slot];
    s.running = false;
    // The final suspend keeps a finished frame allocated, so it has to be destroyed here.
    if (s.cancelled || h.done()) freeSeq(slot);
}

void Scheduler::freeSeq(uint32_t slot) {
    SeqSlot& s = seqs_[slot];
    if (!s.live) return;
    Sequence::Handle h = s.handle;
    if (s.ownerPtr) {
        auto it = byOwner_.find(s.ownerPtr);
        if (it != byOwner_.end() && --it->second.live <= 0) byOwner_.erase(it);
    }
    s.live = false;
    s.cancelled = false;
    s.handle = {};
    s.ownerPtr = nullptr;
    s.owner.reset();
    ++s.generation;  // stale heap entries no longer match
    --liveSequences_;
    freeSeqs_.push_back(slot);
    // Comes last because destroying the frame runs the destructors of its locals, which may call
    // back into the scheduler; by now the slot is consistent and s is no longer used.
    if (h) h.destroy();
}

void Scheduler::cancelSequences(const Component* owner) {
    if (!owner) return;
    auto it = byOwner_.find(owner);
    if (it == byOwner_.end()) return;
    // Copied because freeSeq() erases the owner's map entry along with its last live sequence.
    const auto slots = it->second.slots;
    for (auto [slot, gen] : slots) {
        SeqSlot& s = seqs_[slot];
        if (!s.live || s.generation != gen || s.ownerPtr != owner) continue;
        if (s.running)
            s.cancelled = true;  // resume() frees it once it suspends
        else
            freeSeq(slot);
    }
}

void Scheduler::runHeap(Heap& heap, double t, uint64_t orderLimit) {
    // Entries scheduled during this pass (order >= orderLimit) wait for the next frame.
    std::vector<Entry> deferred;
    while (!heap.empty() && heap.top().due <= t + Clock::kTimeEpsilon) {
        Entry e = heap.top();
        heap.pop();
        if (e.order >= orderLimit) {
            // Pushing it straight back would pop it again at once and never end the loop.
            deferred.push_back(e);
            continue;
        }
        if (e.isSequence) {
            SeqSlot& s = seqs_[e.slot];
            if (!s.live || s.generation != e.generation) continue;
            // ownerPtr stays set after the owner dies while the Ref goes empty; a sequence without
            // an owner has neither and carries on.
            if (s.ownerPtr && !s.owner) {  // owner destroyed
                freeSeq(e.slot);
                continue;
            }
            resume(e.slot);
        } else {
            CallSlot& c = calls_[e.slot];
            if (!c.live || c.generation != e.generation) continue;
            std::function<void()> fn = std::move(c.fn);
            const bool ok = !c.owned || (c.owner && c.owner.get()->invokeEpoch() == c.cancelEpoch);
            c.live = false;
            c.fn = nullptr;
            c.owner.reset();
            freeCalls_.push_back(e.slot);
            // Runs after the slot is released, since fn may call callLater(), which can reuse the
            // slot or move calls_ and leave c dangling.
            if (ok) fn();
        }
    }
    for (const Entry& e : deferred) heap.push(e);
}

void Scheduler::run() {
    // If order_ is 7 here, entries 0 to 6 may run; a call they schedule gets 7 or more and waits.
    const uint64_t limit = order_;
    auto frameBatch = std::exchange(nextFrame_, {});
    Heap frameHeap;
    // A due time of 0 for all leaves order alone to decide.
    for (const Entry& e : frameBatch) frameHeap.push(Entry{0, e.order, e.slot, e.generation, e.isSequence});
    runHeap(gameHeap_, clock_.time(), limit);
    runHeap(realHeap_, clock_.unscaledTime(), limit);
    runHeap(frameHeap, 0, limit);
}

void Scheduler::clear() {
    gameHeap_ = {};
    realHeap_ = {};
    nextFrame_.clear();
    for (uint32_t i = 0; i < seqs_.size(); ++i)
        if (!seqs_[i].running) freeSeq(i);
    byOwner_.clear();
    calls_.clear();
    freeCalls_.clear();
}

std::size_t Scheduler::pendingCalls() const {
    std::size_t n = 0;
    // Released slots stay in calls_, so its size would count too many.
    for (const CallSlot& c : calls_) n += c.live;
    return n;
}

}  // namespace cs
