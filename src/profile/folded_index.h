// A hash index by case-folded name, for the call-local indexes of the bulk
// loads: open addressing with linear probing in one flat array of small
// slots (a million names cost one array, not a million allocations, and
// as few cache lines as can be).
//
// Each slot holds 32 bits of the hash of FoldCase(name) and the number of
// the caller's value, which the index keeps in an array of its own. A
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
#ifndef VEVORE_PROFILE_FOLDED_INDEX_H
#define VEVORE_PROFILE_FOLDED_INDEX_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "base/codepage.h"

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
    // The value stored for name, or null; nameOf(value) gives the name of a
    // stored value. The pointer lives until the next Add.
    template <class NameOf>
    const Value* Find(std::uint64_t hash, std::string_view name, NameOf nameOf) const {
        if (slots_.empty()) return nullptr;
        const std::uint32_t shortHash = Shorten(hash);
        for (std::size_t i = Position(shortHash);; i = (i + 1) & mask_) {
            const Slot slot = slots_[i];
            if (slot.numberPlusOne == 0) return nullptr;
            if (slot.hash == shortHash) {
                const Value& value = values_[slot.numberPlusOne - 1];
                if (EqualsNoCase(nameOf(value), name)) return &value;
            }
        }
    }

    // Find and Add in one probe: the stored value for name, or else (found
    // null) the slot where AddAt puts it. The table has room for one more
    // value before the probe, so the slot stays right until the next change
    // of the index.
    struct Probe {
        Value* found;
        std::size_t freeSlot;
    };
    template <class NameOf>
    Probe FindForAdd(std::uint64_t hash, std::string_view name, NameOf nameOf) {
        if (2 * (Size() + 1) > slots_.size()) Rehash(slots_.empty() ? 16 : 2 * slots_.size());
        const std::uint32_t shortHash = Shorten(hash);
        for (std::size_t i = Position(shortHash);; i = (i + 1) & mask_) {
            const Slot slot = slots_[i];
            if (slot.numberPlusOne == 0) return {nullptr, i};
            if (slot.hash == shortHash) {
                Value& value = values_[slot.numberPlusOne - 1];
                if (EqualsNoCase(nameOf(value), name)) return {&value, i};
            }
        }
    }

    // Adds the value that probe did not find, with the hash it was probed with.
    // The value goes in first: should its array fail to grow, no slot names
    // a value that is not there.
    void AddAt(const Probe& probe, std::uint64_t hash, Value value) {
        const std::uint32_t number = NextNumber();
        values_.push_back(value);
        slots_[probe.freeSlot] = Slot{Shorten(hash), number};
    }

    // Adds a value; the caller has made sure that the name is not stored yet.
    void Add(std::uint64_t hash, Value value) {
        if (2 * (Size() + 1) > slots_.size()) Rehash(slots_.empty() ? 16 : 2 * slots_.size());
        const std::uint32_t number = NextNumber();
        values_.push_back(value);
        Place(Slot{Shorten(hash), number});
    }

    // Starts loading the slot where a lookup of the name would begin, so
    // that work done meanwhile hides the memory latency.
    void Prefetch(std::uint64_t hash) const {
        if (!slots_.empty()) PrefetchAddress(slots_.data() + Position(Shorten(hash)));
    }

    // Makes room for count values in all, so that adding them moves nothing:
    // at least slotsPerValue slots each (2, the most the index fills, or
    // more for shorter probes).
    void Reserve(std::size_t count, std::size_t slotsPerValue = 2) {
        std::size_t size = slots_.empty() ? 16 : slots_.size();
        while (size < slotsPerValue * count) size *= 2;
        if (size > slots_.size()) Rehash(size);
        values_.reserve(count);
    }

    // The bytes of a table of size slots (the values lie apart).
    static constexpr std::size_t BytesOfSlots(std::size_t size) { return size * sizeof(Slot); }

    // Empties the index, keeping its table: the cost is the table's size.
    void Clear() {
        std::fill(slots_.begin(), slots_.end(), Slot{0, 0});
        values_.clear();
    }

    // Values stored, and slots they have room in.
    std::size_t Size() const { return values_.size(); }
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
            if (slot.numberPlusOne == 0) continue;
            const std::size_t steps = (i - Position(slot.hash)) & mask_;
            ++crowding.values;
            crowding.totalSteps += steps;
            if (steps > crowding.longestSteps) crowding.longestSteps = steps;
        }
        return crowding;
    }

    // The slot where the lookup of a hash begins, in a table of tableSize
    // slots (a power of two): what the index does with a hash.
    static std::size_t HomeSlot(std::uint64_t hash, std::size_t tableSize) {
        return Mix(Shorten(hash)) & (tableSize - 1);
    }

private:
    // Eight bytes, so that a table twice the values fits the caches as far
    // as it can: a lookup that finds nothing, the usual case while loading,
    // touches only slots; the values lie apart, in the order of adding.
    struct Slot {
        std::uint32_t hash;
        std::uint32_t numberPlusOne;  // 1 + the value's place in values_; 0 marks a free slot
    };

    static std::uint32_t Shorten(std::uint64_t hash) {
        return static_cast<std::uint32_t>(hash ^ (hash >> 32));
    }

    // The position takes other bits of the hash than the slot keeps, so that
    // the values of one run of slots rarely share the 32 bits compared.
    static std::size_t Mix(std::uint32_t shortHash) {
        std::uint64_t x = shortHash * 0x9E3779B97F4A7C15ull;
        x ^= x >> 29;
        return static_cast<std::size_t>(x);
    }
    std::size_t Position(std::uint32_t shortHash) const { return Mix(shortHash) & mask_; }

    std::uint32_t NextNumber() const {
        if (values_.size() >= kMaxValues) throw std::length_error("FoldedIndex: too many values");
        return static_cast<std::uint32_t>(values_.size() + 1);
    }
    static constexpr std::size_t kMaxValues = 0xFFFFFFFEu;

    void Place(const Slot& slot) {
        std::size_t i = Position(slot.hash);
        while (slots_[i].numberPlusOne != 0) i = (i + 1) & mask_;
        slots_[i] = slot;
    }

    void Rehash(std::size_t size) {
        std::vector<Slot> old(size, Slot{0, 0});
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.numberPlusOne != 0) Place(slot);
        }
    }

    std::vector<Slot> slots_;
    std::vector<Value> values_;
    std::size_t mask_ = 0;
};

}  // namespace vevore

#endif
