#include "vevore/record_allocator.h"

#include <new>

#include "runtime/record_pool.h"

namespace {

bool IsPooled(std::size_t size) { return size != 0 && size <= vevore::record_pool::kLargestPooled; }

// The blocks that AllocateNoThrow handed out last on this thread, with their
// sizes, for ReleaseUnconstructed. A constructor that throws does so right
// after its block was allocated, on the same thread, with no more nothrow
// allocations between than the constructor makes itself; the newest entry
// of a block is the one of its allocation, since the block stays allocated
// until then. A block pushed out of the table by more allocations than it
// holds is not given back: a leak on such a constructor, never a block
// handed to the wrong allocator.
struct NoThrowBlock {
    void* block;
    std::size_t size;
};
constexpr unsigned kRememberedBlocks = 16;  // divides 2^32, so the index may wrap
struct RecentNoThrowBlocks {
    NoThrowBlock entries[kRememberedBlocks];
    unsigned next;
};
thread_local RecentNoThrowBlocks t_recentNoThrow{};

void RememberNoThrow(void* block, std::size_t size) {
    t_recentNoThrow.entries[t_recentNoThrow.next++ % kRememberedBlocks] = {block, size};
}

// The size of a remembered block, whose entry is then cleared; 0 when the
// block is not in the table.
std::size_t ForgetNoThrow(void* block) {
    for (unsigned back = 1; back <= kRememberedBlocks; ++back) {
        NoThrowBlock& entry = t_recentNoThrow.entries[(t_recentNoThrow.next - back) % kRememberedBlocks];
        if (entry.block == block) {
            entry.block = nullptr;
            return entry.size;
        }
    }
    return 0;
}

}  // namespace

void* CRecordAllocator::Allocate(std::size_t size) {
    if (IsPooled(size)) return vevore::record_pool::Allocate(size);
    return ::operator new(size);
}

void CRecordAllocator::Release(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (IsPooled(size)) {
        vevore::record_pool::Release(block);
        return;
    }
    ::operator delete(block);
}

void* CRecordAllocator::AllocateNoThrow(std::size_t size) noexcept {
    void* block = nullptr;
    try {
        block = Allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    RememberNoThrow(block, size);
    return block;
}

void CRecordAllocator::ReleaseUnconstructed(void* block) noexcept {
    if (block == nullptr) return;
    if (const std::size_t size = ForgetNoThrow(block)) Release(block, size);
}
