#include "engine/handle.h"

namespace cs {

std::vector<uint32_t>& HandleTable::freeList() {
    static std::vector<uint32_t> free;
    return free;
}

Handled::Handled() {
    auto& slots = HandleTable::slots_;
    auto& free = HandleTable::freeList();
    if (free.empty()) {
        index_ = static_cast<uint32_t>(slots.size());
        slots.push_back({});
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
    HandleTable::freeList().push_back(index_);
}

}  // namespace cs
