#include "engine/handle.h"

#include <algorithm>

namespace cs {

namespace {
// A scene's objects and components take a few thousand slots: room for them from the first,
// rather than the table grown (and copied) a dozen times on the way.
constexpr std::size_t kFirstSlots = 4096;
}  // namespace

Handled::Handled() {
    auto& slots = HandleTable::slots_;
    auto& free = HandleTable::free_;
    if (free.empty()) {
        index_ = static_cast<uint32_t>(slots.size());
        if (slots.size() == slots.capacity()) slots.reserve(std::max(kFirstSlots, slots.size() * 2));
        slots.emplace_back();
    } else {
        index_ = free.back();
        free.pop_back();
    }
    HandleTable::Slot& s = slots[index_];
    // Generation 0 is reserved for the empty ref.
    s.generation = s.generation + 1 == 0 ? 1 : s.generation + 1;
    s.owner = this;
    generation_ = s.generation;
}

Handled::~Handled() {
    HandleTable::Slot& s = HandleTable::slots_[index_];
    s.owner = nullptr;
    HandleTable::free_.push_back(index_);
}

}  // namespace cs
