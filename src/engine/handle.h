#pragma once
// Generational handles: every Object and Component owns a slot in one process-wide table.
// A Ref holds (slot, generation) and resolves to null once the owner is gone, even if the
// slot has been reused since.
#include <cstdint>
#include <vector>

namespace cs {

class Handled {
public:
    Handled();
    virtual ~Handled();
    Handled(const Handled&) = delete;
    Handled& operator=(const Handled&) = delete;

    uint32_t handleIndex() const { return index_; }
    uint32_t handleGeneration() const { return generation_; }

private:
    uint32_t index_;
    uint32_t generation_;
};

class HandleTable {
public:
    static Handled* resolve(uint32_t index, uint32_t generation) {
        if (generation == 0 || index >= slots_.size()) return nullptr;
        const Slot& s = slots_[index];
        return s.generation == generation ? s.owner : nullptr;
    }

private:
    friend class Handled;
    struct Slot {
        Handled* owner = nullptr;
        uint32_t generation = 0;
    };
    // Constant-initialised (so there from the start and gone only after everything built later),
    // and read inline: refs resolve on every frame's hot paths.
    static inline std::vector<Slot> slots_;
    static inline std::vector<uint32_t> free_;  // slots whose owners are gone, reused first
};

}  // namespace cs
