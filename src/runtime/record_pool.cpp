#include "runtime/record_pool.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <new>

#include "base/inline_hints.h"
#include "platform/thread_end.h"
#include "vevore/record_allocator.h"

#ifndef VEVORE_RECORD_POOL
#define VEVORE_RECORD_POOL 1
#endif

// The rare paths stay out of line (VEVORE_NOINLINE), so that the common
// ones inline small; the common ones are inlined whole into Allocate and
// Release (VEVORE_ALWAYS_INLINE: left to itself the compiler calls them,
// which cost a load a few percent).

// --- CRecordAllocator ----------------------------------------------------------

void* CRecordAllocator::Allocate(std::size_t size) {
    if (size != 0 && size <= vevore::record_pool::kLargestPooled) {
        return vevore::record_pool::Allocate(size);
    }
    return ::operator new(size);
}

void CRecordAllocator::Release(void* block, std::size_t size) noexcept {
    if (block == nullptr) return;
    if (size != 0 && size <= vevore::record_pool::kLargestPooled) {
        vevore::record_pool::Release(block);
        return;
    }
    ::operator delete(block);
}

#if VEVORE_RECORD_POOL

namespace vevore::record_pool {
namespace {

constexpr std::size_t kBlockBytes = std::size_t{64} * 1024;
constexpr std::size_t kGranule = 8;
constexpr std::size_t kClasses = kLargestPooled / kGranule;

// Class c holds slots of (c + 1) * 8 bytes. A slot of a size that is a
// multiple of 8 has exactly that size, so an object's alignment (which
// divides its size) is kept as long as the slots start at an address
// aligned for the largest size: the block header is padded to 128 bytes.
std::size_t ClassOf(std::size_t size) { return (size - 1) / kGranule; }
std::size_t SlotBytes(std::size_t sizeClass) { return (sizeClass + 1) * kGranule; }

struct FreeSlot {
    FreeSlot* next;
};

struct Heap;

// The header at the start of each block. Blocks are aligned to their size,
// so a slot's block is its address rounded down.
struct alignas(kLargestPooled) Block {
    std::atomic<Heap*> owner;      // written by the owner (or under the lock)
    FreeSlot* freeSlots = nullptr; // slots given back, taken first
    char* untouched;               // start of the never used tail
    char* end;                     // end of the last whole slot
    std::size_t used = 0;          // slots handed out and not given back
    std::size_t sizeClass;
    Block* roomyPrev = nullptr;    // in its class's list of blocks with a free slot
    Block* roomyNext = nullptr;
    bool roomy = false;
    Block* allPrev = nullptr;      // in the heap's list of all its blocks
    Block* allNext = nullptr;

    Block(Heap* heap, std::size_t slotClass) : owner(heap), sizeClass(slotClass) {
        untouched = reinterpret_cast<char*>(this) + sizeof(Block);
        const std::size_t slots = (kBlockBytes - sizeof(Block)) / SlotBytes(slotClass);
        end = untouched + slots * SlotBytes(slotClass);
    }
};

Block* BlockOf(void* slot) {
    const auto address = reinterpret_cast<std::uintptr_t>(slot);
    return reinterpret_cast<Block*>(address & ~(std::uintptr_t{kBlockBytes} - 1));
}

struct ClassState {
    Block* filling = nullptr;  // the block slots are taken from
    Block* roomy = nullptr;    // other blocks with a free slot
};

struct Heap {
    ClassState classes[kClasses];
    Block* all = nullptr;
    // Slots that other threads gave back; pushed under the lock, taken by
    // the owner without it.
    std::atomic<FreeSlot*> returns{nullptr};
};

std::atomic<std::size_t> g_blocksHeld{0};

// Neither is ever destroyed: records may be deleted by static destructors
// that run after every other object of the library is gone.
std::mutex& SharedLock() {
    static std::mutex* lock = new std::mutex;
    return *lock;
}
Heap& SharedHeap() {
    static Heap* heap = new Heap;
    return *heap;
}

// The calling thread's heap; null before its first allocation and after
// the thread's end has begun.
thread_local Heap* t_heap = nullptr;
thread_local bool t_heapEnded = false;

template <Block* Block::*Prev, Block* Block::*Next>
void LinkFront(Block*& head, Block* block) {
    block->*Prev = nullptr;
    block->*Next = head;
    if (head != nullptr) head->*Prev = block;
    head = block;
}

template <Block* Block::*Prev, Block* Block::*Next>
void Unlink(Block*& head, Block* block) {
    if (block->*Prev != nullptr) {
        (block->*Prev)->*Next = block->*Next;
    } else {
        head = block->*Next;
    }
    if (block->*Next != nullptr) (block->*Next)->*Prev = block->*Prev;
    block->*Prev = nullptr;
    block->*Next = nullptr;
}

void MarkRoomy(ClassState& state, Block* block) {
    LinkFront<&Block::roomyPrev, &Block::roomyNext>(state.roomy, block);
    block->roomy = true;
}

void UnmarkRoomy(ClassState& state, Block* block) {
    Unlink<&Block::roomyPrev, &Block::roomyNext>(state.roomy, block);
    block->roomy = false;
}

Block* NewBlock(Heap& heap, std::size_t sizeClass) {
    void* memory = ::operator new(kBlockBytes, std::align_val_t{kBlockBytes});
    Block* block = new (memory) Block(&heap, sizeClass);
    LinkFront<&Block::allPrev, &Block::allNext>(heap.all, block);
    g_blocksHeld.fetch_add(1, std::memory_order_relaxed);
    return block;
}

void FreeBlock(Heap& heap, Block* block) {
    Unlink<&Block::allPrev, &Block::allNext>(heap.all, block);
    block->~Block();
    ::operator delete(static_cast<void*>(block), std::align_val_t{kBlockBytes});
    g_blocksHeld.fetch_sub(1, std::memory_order_relaxed);
}

VEVORE_ALWAYS_INLINE void* TakeFrom(Block* block) {
    ++block->used;
    if (FreeSlot* slot = block->freeSlots) {
        block->freeSlots = slot->next;
        return slot;
    }
    char* slot = block->untouched;
    block->untouched += SlotBytes(block->sizeClass);
    return slot;
}

VEVORE_ALWAYS_INLINE bool HasRoom(const Block* block) {
    return block->freeSlots != nullptr || block->untouched != block->end;
}

// The filling block is full: the next one is a block with a free slot, or
// a new one. The full block is in no list until a slot comes back to it.
VEVORE_NOINLINE void* TakeFromNextBlock(Heap& heap, std::size_t sizeClass) {
    ClassState& state = heap.classes[sizeClass];
    Block* next = state.roomy;
    if (next != nullptr) {
        UnmarkRoomy(state, next);
    } else {
        next = NewBlock(heap, sizeClass);
    }
    state.filling = next;
    return TakeFrom(next);
}

VEVORE_ALWAYS_INLINE void* Take(Heap& heap, std::size_t sizeClass) {
    Block* filling = heap.classes[sizeClass].filling;
    if (filling != nullptr && HasRoom(filling)) return TakeFrom(filling);
    return TakeFromNextBlock(heap, sizeClass);
}

// A block that a slot came back to, not its class's filling block: freed
// when empty, else made a block with room.
VEVORE_NOINLINE void SettleBlock(ClassState& state, Heap& heap, Block* block) {
    if (block->used == 0) {
        if (block->roomy) UnmarkRoomy(state, block);
        FreeBlock(heap, block);
    } else if (!block->roomy) {
        MarkRoomy(state, block);
    }
}

// A slot back into its block, on the heap that owns the block.
VEVORE_ALWAYS_INLINE void GiveBack(Heap& heap, Block* block, void* memory) {
    auto* slot = static_cast<FreeSlot*>(memory);
    slot->next = block->freeSlots;
    block->freeSlots = slot;
    --block->used;
    ClassState& state = heap.classes[block->sizeClass];
    // A slot of a block already in its class's list of blocks with room
    // changes nothing else (the block cannot be empty: it was just used).
    if (block == state.filling || (block->roomy && block->used != 0)) return;
    SettleBlock(state, heap, block);
}

void TakeInReturns(Heap& heap) {
    FreeSlot* slot = heap.returns.exchange(nullptr, std::memory_order_acquire);
    while (slot != nullptr) {
        FreeSlot* next = slot->next;
        GiveBack(heap, BlockOf(slot), slot);
        slot = next;
    }
}

// Moves every block of a heap that ends to the shared heap (under the
// lock); empty blocks are released.
void RetireHeap(Heap& heap) {
    Heap& shared = SharedHeap();
    TakeInReturns(heap);
    while (Block* block = heap.all) {
        ClassState& state = heap.classes[block->sizeClass];
        if (block->roomy) UnmarkRoomy(state, block);
        if (state.filling == block) state.filling = nullptr;
        if (block->used == 0) {
            FreeBlock(heap, block);
            continue;
        }
        Unlink<&Block::allPrev, &Block::allNext>(heap.all, block);
        LinkFront<&Block::allPrev, &Block::allNext>(shared.all, block);
        block->owner.store(&shared, std::memory_order_relaxed);
        if (HasRoom(block)) MarkRoomy(shared.classes[block->sizeClass], block);
    }
}

// Runs when a thread with a heap ends, and for the calling thread when the
// library is unloaded.
void RetireThreadHeap(void* value) {
    auto* heap = static_cast<Heap*>(value);
    t_heap = nullptr;
    t_heapEnded = true;
    {
        std::lock_guard<std::mutex> guard(SharedLock());
        RetireHeap(*heap);
    }
    delete heap;
}

struct RetireAtUnload {
    ~RetireAtUnload() {
        if (t_heap != nullptr) RetireThreadHeap(t_heap);
    }
} g_retireAtUnload;

// First allocation of a thread, or one made while the thread ends.
VEVORE_NOINLINE void* AllocateWithoutHeap(std::size_t sizeClass) {
    if (!t_heapEnded) {
        auto* heap = new Heap;
        if (platform::CallAtThreadEnd(RetireThreadHeap, heap)) {
            t_heap = heap;
            return Take(*heap, sizeClass);
        }
        delete heap;
        t_heapEnded = true;  // no private heap without its retirement
    }
    std::lock_guard<std::mutex> guard(SharedLock());
    return Take(SharedHeap(), sizeClass);
}

// A slot of a block that the calling thread does not own.
VEVORE_NOINLINE void ReleaseElsewhere(Block* block, void* memory) {
    std::lock_guard<std::mutex> guard(SharedLock());
    // Read again under the lock: the owner may have ended meanwhile.
    Heap* owner = block->owner.load(std::memory_order_relaxed);
    if (owner == &SharedHeap()) {
        GiveBack(*owner, block, memory);
        return;
    }
    auto* slot = static_cast<FreeSlot*>(memory);
    slot->next = owner->returns.load(std::memory_order_relaxed);
    while (!owner->returns.compare_exchange_weak(slot->next, slot, std::memory_order_release,
                                                 std::memory_order_relaxed)) {
    }
}

}  // namespace

bool Enabled() { return true; }

void* Allocate(std::size_t size) {
    const std::size_t sizeClass = ClassOf(size);
    Heap* heap = t_heap;
    if (heap == nullptr) return AllocateWithoutHeap(sizeClass);
    if (heap->returns.load(std::memory_order_relaxed) != nullptr) TakeInReturns(*heap);
    return Take(*heap, sizeClass);
}

void Release(void* slot) noexcept {
    Block* block = BlockOf(slot);
    Heap* heap = t_heap;
    if (heap != nullptr && block->owner.load(std::memory_order_relaxed) == heap) {
        GiveBack(*heap, block, slot);
        return;
    }
    ReleaseElsewhere(block, slot);
}

std::size_t BlocksHeld() { return g_blocksHeld.load(std::memory_order_relaxed); }

void CollectReturns() {
    if (Heap* heap = t_heap) TakeInReturns(*heap);
}

}  // namespace vevore::record_pool

#else  // !VEVORE_RECORD_POOL

namespace vevore::record_pool {

bool Enabled() { return false; }
void* Allocate(std::size_t size) { return ::operator new(size); }
void Release(void* slot) noexcept { ::operator delete(slot); }
std::size_t BlocksHeld() { return 0; }
void CollectReturns() {}

}  // namespace vevore::record_pool

#endif
