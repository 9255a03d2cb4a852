#include "runtime/record_pool.h"

#include <atomic>
#include <cstdint>
#include <new>

#include "base/inline_hints.h"

#ifndef VEVORE_RECORD_POOL
#define VEVORE_RECORD_POOL 1
#endif

// The rare paths stay out of line (VEVORE_NOINLINE), so that the common
// ones inline small; the common ones are inlined whole into Allocate and
// Release (VEVORE_ALWAYS_INLINE: left to itself the compiler calls them).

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
// so a slot's block is its address rounded down. A block belongs to one
// heap for its whole life; every field but owner is the holder's alone.
struct alignas(kLargestPooled) Block {
    Heap* const owner;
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

// A heap's state word: kHeld while a thread holds the heap (it alone
// touches the blocks then), and the slots that other threads gave back
// meanwhile, a list that the holder takes in. Slots are aligned to 8 bytes,
// so the low bit is free for the flag.
constexpr std::uintptr_t kHeld = 1;

FreeSlot* ReturnsOf(std::uintptr_t state) { return reinterpret_cast<FreeSlot*>(state & ~kHeld); }

struct alignas(64) Heap {
    ClassState classes[kClasses];
    Block* all = nullptr;
    std::atomic<std::uintptr_t> state{0};
    // In the list of extra heaps; threads that look for a free heap read it
    // while ReleaseIdleMemory may put the heap back onto the list.
    std::atomic<Heap*> nextExtra{nullptr};
};

// The heaps of the module. They live as long as its image and have no
// destructor, so that threads still at work while the module's static
// objects go (at the process's end), and records deleted by static
// destructors that run after every other object of the library is gone,
// find them intact.
constexpr std::size_t kFixedHeaps = 64;
Heap g_fixedHeaps[kFixedHeaps];
// Heaps made while every fixed one was held, the newest first; only added,
// except by ReleaseIdleMemory, which frees those left without blocks.
std::atomic<Heap*> g_extraHeaps{nullptr};
// Counts the ReleaseIdleMemory calls that took the extra heaps off their
// list, and so may free the extra heap a thread remembers.
std::atomic<unsigned> g_releases{0};
// Threads that may touch an extra heap they do not hold: looking through
// the list, or trying the one they remember. ReleaseIdleMemory frees extra
// heaps only when it sees none of them after taking the list away and
// counting in g_releases (threads at work at the process's end go on
// meanwhile).
std::atomic<unsigned> g_extraVisitors{0};

bool IsFixed(const Heap* heap) {
    const auto address = reinterpret_cast<std::uintptr_t>(heap);
    return address >= reinterpret_cast<std::uintptr_t>(&g_fixedHeaps[0]) &&
           address <= reinterpret_cast<std::uintptr_t>(&g_fixedHeaps[kFixedHeaps - 1]);
}

// Marks the calling thread, while the object lives, as one that may touch
// extra heaps it does not hold.
class ExtraHeapVisit {
public:
    ExtraHeapVisit() { g_extraVisitors.fetch_add(1, std::memory_order_seq_cst); }
    ~ExtraHeapVisit() { g_extraVisitors.fetch_sub(1, std::memory_order_release); }
    ExtraHeapVisit(const ExtraHeapVisit&) = delete;
    ExtraHeapVisit& operator=(const ExtraHeapVisit&) = delete;
};
std::atomic<std::size_t> g_blocksHeld{0};

// What the calling thread holds and remembers; no destructor, so nothing
// of it runs when the thread ends.
struct ThreadHold {
    Heap* heap = nullptr;         // held until the outermost scope ends
    unsigned scopes = 0;          // open HeapScopes
    Heap* last = nullptr;         // the heap it held last, tried first next time
    unsigned lastReleases = 0;    // g_releases before the thread found last, when extra
};
thread_local ThreadHold t_hold;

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

// A slot back into its block, by the holder of the block's heap.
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

void GiveBackAll(Heap& heap, FreeSlot* slot) {
    while (slot != nullptr) {
        FreeSlot* next = slot->next;
        GiveBack(heap, BlockOf(slot), slot);
        slot = next;
    }
}

// --- Holding heaps -------------------------------------------------------------
// The holder's writes to a heap's blocks pass to its next holder through
// the state word (released when let go, acquired when taken); a returned
// slot passes to the holder the same way.

// By the holder: the slots given back meanwhile.
void TakeInReturns(Heap& heap) {
    GiveBackAll(heap, ReturnsOf(heap.state.exchange(kHeld, std::memory_order_acquire)));
}

bool TryHold(Heap& heap) {
    std::uintptr_t state = heap.state.load(std::memory_order_relaxed);
    while ((state & kHeld) == 0) {
        if (heap.state.compare_exchange_weak(state, kHeld, std::memory_order_acquire,
                                             std::memory_order_relaxed)) {
            GiveBackAll(heap, ReturnsOf(state));
            return true;
        }
    }
    return false;
}

void LetGo(Heap& heap) {
    std::uintptr_t state = kHeld;
    while (!heap.state.compare_exchange_weak(state, 0, std::memory_order_release,
                                             std::memory_order_relaxed)) {
        if (state != kHeld) TakeInReturns(heap);
        state = kHeld;
    }
}

// A slot of a heap the calling thread does not hold: taken back at once
// when the heap is free (which the thread then holds: true), else left on
// the heap's returns for its holder.
bool GiveBackOrReturn(Heap& heap, Block* block, void* memory) {
    auto* slot = static_cast<FreeSlot*>(memory);
    std::uintptr_t state = heap.state.load(std::memory_order_relaxed);
    for (;;) {
        if ((state & kHeld) == 0) {
            if (heap.state.compare_exchange_weak(state, kHeld, std::memory_order_acquire,
                                                 std::memory_order_relaxed)) {
                GiveBackAll(heap, ReturnsOf(state));
                GiveBack(heap, block, slot);
                return true;
            }
        } else {
            slot->next = ReturnsOf(state);
            if (heap.state.compare_exchange_weak(state, reinterpret_cast<std::uintptr_t>(slot) | kHeld,
                                                 std::memory_order_release,
                                                 std::memory_order_relaxed)) {
                return false;
            }
        }
    }
}

// An extra heap is remembered with the count of releases that the thread
// read before it found the heap: a later release that frees the heap counts
// after that (it takes the list away after the thread found the heap there
// or listed it), so the thread does not try it again.
void Remember(Heap& heap, unsigned releasesBefore) {
    t_hold.last = &heap;
    t_hold.lastReleases = releasesBefore;
}

// Puts first..last, linked through nextExtra, at the front of the list.
// A thread still at last from before sees the heaps after it through
// nextExtra, so that link passes on what the list passed to this one.
void ListExtraHeaps(Heap& first, Heap& last) {
    Heap* head = g_extraHeaps.load(std::memory_order_acquire);
    do {
        last.nextExtra.store(head, std::memory_order_release);
    } while (!g_extraHeaps.compare_exchange_weak(head, &first, std::memory_order_release,
                                                 std::memory_order_acquire));
}

void ListExtraHeap(Heap& heap) { ListExtraHeaps(heap, heap); }

// The heap the calling thread held last, now held by it again, when it is
// free and still there.
bool HoldLast() {
    Heap* last = t_hold.last;
    if (last == nullptr) return false;
    if (IsFixed(last)) return TryHold(*last);
    const ExtraHeapVisit visit;
    return t_hold.lastReleases == g_releases.load(std::memory_order_seq_cst) && TryHold(*last);
}

Heap* HoldFirstFree() {
    for (Heap& heap : g_fixedHeaps) {
        if (TryHold(heap)) return &heap;
    }
    const ExtraHeapVisit visit;
    for (Heap* heap = g_extraHeaps.load(std::memory_order_seq_cst); heap != nullptr;
         heap = heap->nextExtra.load(std::memory_order_acquire)) {
        if (TryHold(*heap)) return heap;
    }
    return nullptr;
}

// Some heap, held by the calling thread: the one it held last when free,
// else the first free one, else a new one.
Heap& HoldAnyHeap() {
    if (HoldLast()) return *t_hold.last;
    const unsigned releases = g_releases.load(std::memory_order_seq_cst);
    Heap* heap = HoldFirstFree();
    if (heap == nullptr) {
        heap = new Heap;
        heap->state.store(kHeld, std::memory_order_relaxed);
        ListExtraHeap(*heap);
    }
    Remember(*heap, releases);
    return *heap;
}

// Lets go of a heap at the end of the statement that holds it for one
// allocation.
class HeldForOne {
public:
    explicit HeldForOne(Heap& heap) : heap_(heap) {}
    ~HeldForOne() { LetGo(heap_); }
    HeldForOne(const HeldForOne&) = delete;
    HeldForOne& operator=(const HeldForOne&) = delete;

private:
    Heap& heap_;
};

// An allocation of a thread that holds no heap: inside a scope the heap is
// kept for the scope, else held for this slot only.
VEVORE_NOINLINE void* AllocateWithoutHeap(std::size_t sizeClass) {
    Heap& heap = HoldAnyHeap();
    if (t_hold.scopes != 0) {
        t_hold.heap = &heap;
        return Take(heap, sizeClass);
    }
    HeldForOne held(heap);
    return Take(heap, sizeClass);
}

// A slot of a heap that the calling thread does not hold. A heap held for
// it is kept for the rest of the scope when the thread is in one and holds
// none yet.
VEVORE_NOINLINE void ReleaseElsewhere(Block* block, void* slot) {
    Heap& owner = *block->owner;
    if (!GiveBackOrReturn(owner, block, slot)) return;
    if (t_hold.scopes != 0 && t_hold.heap == nullptr) {
        t_hold.heap = &owner;
        // Reached through a record, not the list: an extra one may be freed
        // by a release that counted before this.
        if (IsFixed(&owner)) Remember(owner, 0);
    } else {
        LetGo(owner);
    }
}

// Frees the blocks of a held heap that hold no record.
void FreeEmptyBlocks(Heap& heap) {
    Block* block = heap.all;
    while (block != nullptr) {
        Block* next = block->allNext;
        if (block->used == 0) {
            ClassState& state = heap.classes[block->sizeClass];
            if (block->roomy) UnmarkRoomy(state, block);
            if (state.filling == block) state.filling = nullptr;
            FreeBlock(heap, block);
        }
        block = next;
    }
}

}  // namespace

bool Enabled() { return true; }

void* Allocate(std::size_t size) {
    const std::size_t sizeClass = ClassOf(size);
    Heap* heap = t_hold.heap;
    if (heap == nullptr) return AllocateWithoutHeap(sizeClass);
    if (heap->state.load(std::memory_order_relaxed) != kHeld) TakeInReturns(*heap);
    return Take(*heap, sizeClass);
}

void Release(void* slot) noexcept {
    Block* block = BlockOf(slot);
    if (block->owner == t_hold.heap) {
        GiveBack(*block->owner, block, slot);
        return;
    }
    ReleaseElsewhere(block, slot);
}

HeapScope::HeapScope() noexcept { ++t_hold.scopes; }

HeapScope::~HeapScope() {
    if (--t_hold.scopes != 0) return;
    if (Heap* heap = t_hold.heap) {
        t_hold.heap = nullptr;
        LetGo(*heap);
    }
}

namespace {

// Frees the blocks without records of a heap that no thread holds.
void FreeEmptyBlocksIfFree(Heap& heap) {
    if (!TryHold(heap)) return;
    FreeEmptyBlocks(heap);
    LetGo(heap);
}

// The extra heaps taken off the list while other threads may still look
// at them: emptied in place and put back, linked as they were.
void KeepExtraHeaps(Heap* first) {
    if (first == nullptr) return;
    Heap* last = first;
    for (Heap* heap = first; heap != nullptr; heap = heap->nextExtra.load(std::memory_order_relaxed)) {
        FreeEmptyBlocksIfFree(*heap);
        last = heap;
    }
    ListExtraHeaps(*first, *last);
}

}  // namespace

void ReleaseIdleMemory() {
    t_hold.last = nullptr;
    for (Heap& heap : g_fixedHeaps) FreeEmptyBlocksIfFree(heap);
    Heap* heap = g_extraHeaps.exchange(nullptr, std::memory_order_seq_cst);
    g_releases.fetch_add(1, std::memory_order_seq_cst);
    // A thread that starts to look after this sees neither the heaps taken
    // off nor, through g_releases, the one it remembers.
    if (g_extraVisitors.load(std::memory_order_seq_cst) != 0) {
        KeepExtraHeaps(heap);
        return;
    }
    while (heap != nullptr) {
        Heap* next = heap->nextExtra.load(std::memory_order_relaxed);
        if (TryHold(*heap)) {
            FreeEmptyBlocks(*heap);
            if (heap->all == nullptr) {
                delete heap;
                heap = next;
                continue;
            }
            LetGo(*heap);
        }
        // Held by a thread, or holding records that are still alive.
        ListExtraHeap(*heap);
        heap = next;
    }
}

std::size_t BlocksHeld() { return g_blocksHeld.load(std::memory_order_relaxed); }

void CollectReturns() {
    for (Heap& heap : g_fixedHeaps) {
        if (TryHold(heap)) LetGo(heap);
    }
    const ExtraHeapVisit visit;
    for (Heap* heap = g_extraHeaps.load(std::memory_order_seq_cst); heap != nullptr;
         heap = heap->nextExtra.load(std::memory_order_acquire)) {
        if (TryHold(*heap)) LetGo(*heap);
    }
}

}  // namespace vevore::record_pool

#else  // !VEVORE_RECORD_POOL

namespace vevore::record_pool {

bool Enabled() { return false; }
void* Allocate(std::size_t size) { return ::operator new(size); }
void Release(void* slot) noexcept { ::operator delete(slot); }
HeapScope::HeapScope() noexcept {}
HeapScope::~HeapScope() {}
void ReleaseIdleMemory() {}
std::size_t BlocksHeld() { return 0; }
void CollectReturns() {}

}  // namespace vevore::record_pool

#endif
