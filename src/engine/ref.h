#pragma once
// Ref<T>: a weak reference to a scene object or component. Reads empty once its target is
// destroyed; every helper taking a Ref treats empty as "skip the step".
// RefList<T>: a list of refs whose at(i) is empty for any index outside the list, so an index
// read from the saved state can never reach past the end.
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "engine/handle.h"

namespace cs {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {  // NOLINT: implicit on purpose, refs are assigned from pointers everywhere
        if (target) {
            index_ = target->handleIndex();
            generation_ = target->handleGeneration();
        }
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
        requires std::derived_from<U, T>
    Ref(const Ref<U>& other) : Ref(other.get()) {}

    T* get() const { return static_cast<T*>(HandleTable::resolve(index_, generation_)); }
    explicit operator bool() const { return get() != nullptr; }
    bool empty() const { return get() == nullptr; }

    // Runs fn(target) only when the target is alive; the no-op form of "ref->...".
    template <class F>
    void with(F&& fn) const {
        if (T* t = get()) fn(*t);
    }

    void reset() { index_ = generation_ = 0; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

private:
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

template <class T>
class RefList {
public:
    RefList() = default;
    RefList(std::initializer_list<Ref<T>> items) : items_(items) {}

    // Out of range (negative or past the end) gives the empty ref.
    template <std::integral I>
    Ref<T> at(I index) const {
        if constexpr (std::is_signed_v<I>) {
            if (index < 0) return {};
        }
        if (static_cast<std::size_t>(index) >= items_.size()) return {};
        return items_[static_cast<std::size_t>(index)];
    }

    void add(Ref<T> r) { items_.push_back(r); }
    void clear() { items_.clear(); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<Ref<T>> items_;
};

}  // namespace cs
