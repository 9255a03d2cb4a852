// A hash index by case-folded name, for the call-local indexes of the bulk
// loads: open addressing with linear probing in one flat array of small
// slots (a million names cost one array, not a million allocations, and
// as few cache lines as can be).
//
// Each slot holds 32 bits of the hash of FoldCase(name), a scope (such as
// the number of the section a key belongs to) and the caller's value. A
// lookup confirms a hash match by comparing the value's own name with
// EqualsNoCase, so a collision can never give a wrong value.
//
// The names come from files and hosts. With a hash anyone can compute,
// names made to share a run of slots would make every lookup walk that run
// and a load quadratic; so the hash is keyed with a secret drawn once per
// process (FoldedHash(name)), and nobody outside can tell which names crowd.
//
// Thread-safety: an index serves one caller at a time; FoldedHash may be
// called from any thread.
#ifndef VEVORE_PERSIST_FOLDED_INDEX_H
#define VEVORE_PERSIST_FOLDED_INDEX_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "module/codepage.h"

namespace vevore {

// The 128-bit key of the hash. The zero key is the unkeyed form, for tests
// that need a hash whose collisions they can work out beforehand.
struct HashSeed {
    std::uint64_t key0 = 0;
    std::uint64_t key1 = 0;
};

// The process's secret key: drawn from std::random_device (with the clock
// and an address mixed in, should the device be weak) on first use, then
// the same for the life of the process. Never the zero key.
HashSeed ProcessHashSeed();

// The hash of a name's folded form under a key: equal for names that
// EqualsNoCase finds equal (SipHash-1-3 of FoldCase(name)).
std::uint64_t FoldedHash(std::string_view name, HashSeed seed);

// The hash of a name as the indexes keep it: under the process's key.
inline std::uint64_t FoldedHash(std::string_view name) { return FoldedHash(name, ProcessHashSeed()); }

// Asks the processor to start loading the cache line of address. GCC's
// dead code elimination removes __builtin_prefetch in some inlined contexts,
// so on x86 the instruction is written out.
inline void PrefetchAddress(const void* address) {
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm volatile("prefetcht0 (%0)" : : "r"(address));
#elif defined(__GNUC__)
    __builtin_prefetch(address);
#else
    (void)address;  // a hint only: nothing is lost without it
#endif
}

template <class Value>
class FoldedIndex {
public:
    // The value stored for name in scope, or null; nameOf(value) gives the
    // name of a stored value. The pointer lives until the next Add.
    template <class NameOf>
    const Value* Find(std::uint64_t hash, std::uint32_t scope, std::string_view name,
                      NameOf nameOf) const {
        if (slots_.empty()) return nullptr;
        const std::uint32_t shortHash = Shorten(hash);
        for (std::size_t i = Position(shortHash, scope);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.scopePlusOne == 0) return nullptr;
            if (slot.hash == shortHash && slot.scopePlusOne == scope + 1 &&
                EqualsNoCase(nameOf(slot.value), name)) {
                return &slot.value;
            }
        }
    }

    // Find and Add in one probe: the stored value for name in scope, or
    // else (found null) the slot where AddAt puts it. The table has room
    // for one more value before the probe, so the slot stays right until
    // the next change of the index.
    struct Probe {
        Value* found;
        std::size_t freeSlot;
    };
    template <class NameOf>
    Probe FindForAdd(std::uint64_t hash, std::uint32_t scope, std::string_view name, NameOf nameOf) {
        if (2 * (used_ + 1) > slots_.size()) Rehash(slots_.empty() ? 16 : 2 * slots_.size());
        const std::uint32_t shortHash = Shorten(hash);
        for (std::size_t i = Position(shortHash, scope);; i = (i + 1) & mask_) {
            Slot& slot = slots_[i];
            if (slot.scopePlusOne == 0) return {nullptr, i};
            if (slot.hash == shortHash && slot.scopePlusOne == scope + 1 &&
                EqualsNoCase(nameOf(slot.value), name)) {
                return {&slot.value, i};
            }
        }
    }

    // Adds the value that probe did not find, with the hash and scope it
    // was probed with.
    void AddAt(const Probe& probe, std::uint64_t hash, std::uint32_t scope, Value value) {
        slots_[probe.freeSlot] = Slot{Shorten(hash), scope + 1, value};
        ++used_;
    }

    // Adds a value; the caller has made sure that the name is not in scope yet.
    void Add(std::uint64_t hash, std::uint32_t scope, Value value) {
        if (2 * (used_ + 1) > slots_.size()) Rehash(slots_.empty() ? 16 : 2 * slots_.size());
        Place(Slot{Shorten(hash), scope + 1, value});
        ++used_;
    }

    // Starts loading the slot where a lookup of the name would begin, so
    // that work done meanwhile hides the memory latency.
    void Prefetch(std::uint64_t hash, std::uint32_t scope) const {
        if (!slots_.empty()) PrefetchAddress(slots_.data() + Position(Shorten(hash), scope));
    }

    // Makes room for count values in all, so that adding them moves nothing:
    // at least slotsPerValue slots each (2, the most the index fills, or
    // more for shorter probes).
    void Reserve(std::size_t count, std::size_t slotsPerValue = 2) {
        std::size_t size = slots_.empty() ? 16 : slots_.size();
        while (size < slotsPerValue * count) size *= 2;
        if (size > slots_.size()) Rehash(size);
    }

    // The bytes of a table of size slots.
    static constexpr std::size_t BytesOfSlots(std::size_t size) { return size * sizeof(Slot); }

    // Empties the index, keeping its table: the cost is the table's size.
    void Clear() {
        std::fill(slots_.begin(), slots_.end(), Slot{0, 0, Value()});
        used_ = 0;
    }

    // Values stored, and slots they have room in.
    std::size_t Size() const { return used_; }
    std::size_t TableSize() const { return slots_.size(); }

    // How far the stored values stand from the slot where their lookups
    // begin: the steps a lookup of each takes beyond its first slot, in sum
    // and at most. Walks the whole table; for tests that show how crowded
    // an index of chosen names gets.
    struct Crowding {
        std::size_t values = 0;
        std::size_t totalSteps = 0;
        std::size_t longestSteps = 0;
    };
    Crowding MeasureCrowding() const {
        Crowding crowding;
        for (std::size_t i = 0; i < slots_.size(); ++i) {
            const Slot& slot = slots_[i];
            if (slot.scopePlusOne == 0) continue;
            const std::size_t steps = (i - Position(slot.hash, slot.scopePlusOne - 1)) & mask_;
            ++crowding.values;
            crowding.totalSteps += steps;
            if (steps > crowding.longestSteps) crowding.longestSteps = steps;
        }
        return crowding;
    }

    // The slot where the lookup of a hash in scope begins, in a table of
    // tableSize slots (a power of two): what the index does with a hash.
    static std::size_t HomeSlot(std::uint64_t hash, std::uint32_t scope, std::size_t tableSize) {
        return Mix(Shorten(hash), scope) & (tableSize - 1);
    }

private:
    struct Slot {
        std::uint32_t hash;
        std::uint32_t scopePlusOne;  // 0 marks a free slot
        Value value;
    };

    static std::uint32_t Shorten(std::uint64_t hash) {
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    }

    // One name in many scopes must not crowd one run of slots: the scope
    // takes part in the position.
    static std::size_t Mix(std::uint32_t shortHash, std::uint32_t scope) {
        std::uint64_t x = (shortHash + std::uint64_t{scope} * 0x100000001B3ull) * 0x9E3779B97F4A7C15ull;
        x ^= x >> 29;
        return static_cast<std::size_t>(x);
    }
    std::size_t Position(std::uint32_t shortHash, std::uint32_t scope) const {
        return Mix(shortHash, scope) & mask_;
    }

    void Place(const Slot& slot) {
        std::size_t i = Position(slot.hash, slot.scopePlusOne - 1);
        while (slots_[i].scopePlusOne != 0) i = (i + 1) & mask_;
        slots_[i] = slot;
    }

    void Rehash(std::size_t size) {
        std::vector<Slot> old(size, Slot{0, 0, Value()});
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.scopePlusOne != 0) Place(slot);
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
};

}  // namespace vevore

#endif
