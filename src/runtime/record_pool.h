// Pools of small fixed-size slots, behind CRecordAllocator.
//
// A heap is a set of 64 KiB blocks, one size class per block (sizes rounded
// up to 8 bytes, up to kLargestPooled). A slot is taken from its block's
// free list or the block's untouched tail; a block whose last slot comes
// back is released at once, unless it is the block its class is filling, so
// memory follows the records that live.
//
// Heaps belong to the module, not to threads: a thread holds one only while
// it works on records, for one allocation or release, or from the first
// one to the end of a HeapScope, and then lets it go for any thread to hold
// next. So nothing runs when a thread ends, a thread that ends holds
// nothing, and memory is bounded by the most threads that ever worked on
// records at once. A slot given back while another thread holds its heap
// goes onto that heap's list of returns, which the holder takes in. The
// module has a fixed set of heaps in its image and makes more only while
// every one of those is held.
//
// No lock is ever held: holding a heap, letting it go and returning a slot
// to it are each one compare-and-swap of the heap's state word, so a child
// forked while other threads held heaps goes on with the heaps that were
// free (the others stay with the threads the child does not have).
//
// Thread-safety: every function may be called from any thread at any time
// (ReleaseIdleMemory within the limits its comment gives).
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

// A stretch of work on many records (a load, a parse, a profile deleted):
// the calling thread keeps the heap it takes for the first of them until
// the outermost scope ends, instead of taking one for each. Scopes nest.
class HeapScope {
public:
    HeapScope() noexcept;
    ~HeapScope();
    HeapScope(const HeapScope&) = delete;
    HeapScope& operator=(const HeapScope&) = delete;
};

// Releases every block that holds no record, in the heaps no thread holds,
// and the heaps made beyond the fixed set that are left without blocks.
// For the module's unload. Records still alive stay valid, and so do the
// heaps of threads still at work (at the process's end), however many work
// at once: extra heaps go only when no thread is looking for a heap among
// them.
void ReleaseIdleMemory();

// Blocks held by all heaps, live or empty: what the pools take from the
// system. For tests.
std::size_t BlocksHeld();

// Takes in the returns of every heap that no thread holds now (a heap's
// next holder does it anyway). For tests.
void CollectReturns();

}  // namespace vevore::record_pool

#endif
