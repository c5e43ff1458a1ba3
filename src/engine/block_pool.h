#pragma once
// Memory for the many small things a scene is made of: its objects and their components, a few
// thousand a scene, each a few hundred bytes. Blocks are cut in order from larger runs, and a
// freed one is kept for the next of its size: taking one is a handful of instructions where
// the heap's first use of its memory costs a hundred, and the blocks lie packed, without the
// heap's own header between them.
//
// Under the address sanitizer every block comes from the heap, which the sanitizer watches.
#include <cstddef>
#include <new>

namespace cs::blocks {

void* take(std::size_t size);
void give(void* p, std::size_t size) noexcept;

// The class-specific allocation of a type whose objects come from here (and of the types
// derived from it, with their own sizes); over-aligned types go to the heap.
#define CS_BLOCK_POOLED                                                                             \
    static void* operator new(std::size_t n) { return ::cs::blocks::take(n); }                      \
    static void operator delete(void* p, std::size_t n) noexcept { ::cs::blocks::give(p, n); }      \
    static void* operator new(std::size_t n, std::align_val_t a) { return ::operator new(n, a); }   \
    static void operator delete(void* p, std::size_t n, std::align_val_t a) noexcept {              \
        ::operator delete(p, n, a);                                                                 \
    }

// For the small lists a scene holds thousands of (an object's children and components, a
// mesh's materials): most hold one to three entries, and taking their room from here skips the
// heap's slow first use of memory for each.
template <class T>
struct Allocator {
    using value_type = T;
    Allocator() = default;
    template <class U>
    Allocator(const Allocator<U>&) noexcept {}
    T* allocate(std::size_t n) {
        static_assert(alignof(T) <= 16, "blocks are aligned as the heap's");
        return static_cast<T*>(take(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { give(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const Allocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace cs::blocks
