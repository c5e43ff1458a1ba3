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

}  // namespace cs::blocks
