// Per-thread pools of small fixed-size slots, behind CRecordAllocator.
//
// Each thread has a heap of 64 KiB blocks, one size class per block (sizes
// rounded up to 8 bytes, up to kLargestPooled). A slot is taken from its
// block's free list or the block's untouched tail; a block whose last slot
// comes back is released at once, unless it is the block its class is
// filling, so memory follows the records that live.
//
// A slot given back by another thread goes onto the owning heap's list of
// remote returns (under one process-wide lock, a rare path), which the
// owner takes in at its next allocation. When a thread ends, its blocks
// that still hold records pass to a shared heap, guarded by that lock,
// which also serves threads whose own heap is gone.
//
// Thread-safety: every function may be called from any thread.
#ifndef VEVORE_RUNTIME_RECORD_POOL_H
#define VEVORE_RUNTIME_RECORD_POOL_H

#include <cstddef>

namespace vevore::record_pool {

constexpr std::size_t kLargestPooled = 128;

// True when the library was built with the pools (VEVORE_RECORD_POOL).
bool Enabled();

// A slot of at least size bytes (1 to kLargestPooled), aligned for any
// object of that size. Throws std::bad_alloc.
void* Allocate(std::size_t size);

// Gives back a slot from Allocate, from any thread.
void Release(void* slot) noexcept;

// Blocks held by all heaps, live or empty: what the pools take from the
// system. For tests.
std::size_t BlocksHeld();

// Takes in the calling thread's remote returns now (the pools do it at the
// next allocation anyway). For tests.
void CollectReturns();

}  // namespace vevore::record_pool

#endif
