// A hash index of list nodes by case-folded name, for the call-local
// indexes of the bulk loads: open addressing with linear probing in one flat
// array (a million names cost one array, not a million allocations).
//
// Each entry holds the hash of FoldCase(name), a scope (such as the number
// of the section a key belongs to), the node and a tag of the caller's. A
// lookup confirms a hash match with EqualsNoCase on the node's own name, so
// a collision can never give a wrong node.
//
// Thread-safety: none; one caller at a time.
#ifndef VEVORE_PERSIST_FOLDED_INDEX_H
#define VEVORE_PERSIST_FOLDED_INDEX_H

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "module/codepage.h"

namespace vevore {

// The hash of a name as the index keeps it: equal for names that
// EqualsNoCase finds equal.
std::uint64_t FoldedHash(std::string_view name);

// Node is a list node whose m_pData has an m_strName.
template <class Node>
class FoldedIndex {
public:
    struct Entry {
        Node* node;
        std::uint32_t tag;
    };

    // The entry of name in scope, or null. The pointer lives until the next Add.
    const Entry* Find(std::uint64_t hash, std::uint32_t scope, std::string_view name) const {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = Position(hash, scope);; i = (i + 1) & mask_) {
            const Slot& slot = slots_[i];
            if (slot.entry.node == nullptr) return nullptr;
            if (slot.hash == hash && slot.scope == scope &&
                EqualsNoCase(slot.entry.node->m_pData->m_strName, name)) {
                return &slot.entry;
            }
        }
    }

    // Starts loading the slot where a lookup of the name would begin, so
    // that work done meanwhile hides the memory latency.
    void Prefetch(std::uint64_t hash, std::uint32_t scope) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[Position(hash, scope)]);
    }

    // Makes room for count entries in all, so that adding them moves nothing.
    void Reserve(std::size_t count) {
        std::size_t size = slots_.empty() ? 16 : slots_.size();
        while (size < 2 * count) size *= 2;
        if (size > slots_.size()) Rehash(size);
    }

    // Adds an entry; the caller has made sure that the name is not in scope yet.
    void Add(std::uint64_t hash, std::uint32_t scope, Node* node, std::uint32_t tag = 0) {
        if (2 * (used_ + 1) > slots_.size()) Grow();
        Place(Slot{hash, {node, tag}, scope});
        ++used_;
    }

private:
    struct Slot {
        std::uint64_t hash;
        Entry entry;  // entry.node is null in a free slot
        std::uint32_t scope;
    };

    // One name in many scopes must not crowd one run of slots: the scope
    // takes part in the position.
    std::size_t Position(std::uint64_t hash, std::uint32_t scope) const {
        std::uint64_t x = hash + (std::uint64_t{scope} + 1) * 0x9E3779B97F4A7C15ull;
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::size_t>(x ^ (x >> 31)) & mask_;
    }

    void Place(const Slot& slot) {
        std::size_t i = Position(slot.hash, slot.scope);
        while (slots_[i].entry.node != nullptr) i = (i + 1) & mask_;
        slots_[i] = slot;
    }

    void Grow() { Rehash(slots_.empty() ? 16 : 2 * slots_.size()); }

    void Rehash(std::size_t size) {
        std::vector<Slot> old(size, Slot{0, {nullptr, 0}, 0});
        old.swap(slots_);
        mask_ = slots_.size() - 1;
        for (const Slot& slot : old) {
            if (slot.entry.node != nullptr) Place(slot);
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
};

}  // namespace vevore

#endif
