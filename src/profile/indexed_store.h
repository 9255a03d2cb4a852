// Bulk storing into a profile with exactly the results of SetKey by names,
// in time linear in the number of keys stored.
//
// SetKey walks the sections and then the section's keys for every call;
// storing a whole INI file that way is quadratic. This store keeps hash
// indexes (by FoldCase, which agrees with the names' comparison) of the
// first section of each name and of the first key of each name in a
// section: exactly the nodes that FindSection and FindKey would find.
//
// Each section's keys have an index of their own, built when the section
// is first selected and dropped when another is selected: the index in use
// stays as small as one section, in the cache, and the memory of all of
// them is never held at once. A section selected again gets its index
// rebuilt from its keys, once: from then on it keeps it, so that text that
// returns to a large section many times stays linear. The table of a
// dropped index serves the next section, emptied, when its size is in
// proportion to the keys it held (emptying it then costs less than filling
// it did).
//
// Ownership and lifetime: the store belongs to one call. It borrows the
// profile, which nothing else may change while the store lives (the indexes
// would go stale).
#ifndef VEVORE_PROFILE_INDEXED_STORE_H
#define VEVORE_PROFILE_INDEXED_STORE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <vevore/vevore.h>

#include "profile/folded_index.h"

namespace vevore {

class IndexedStore {
public:
    explicit IndexedStore(CXmlProfile& profile);
    IndexedStore(const IndexedStore&) = delete;
    IndexedStore& operator=(const IndexedStore&) = delete;

    // Selects the section that Set writes to, by name; like SetKey by
    // names, it is found or created only when Set runs, so a section that
    // receives no key is never created. An empty name refuses every Set.
    // expectedKeys is a hint: about how many keys the caller is going to
    // set in it, so that the section's index is sized once instead of
    // growing (each growth allocates anew and moves every slot).
    void SelectSection(std::string_view name, std::size_t expectedKeys = 0);

    // SetKey(selected section, key, value, readOnly), with a non-null value:
    // refused (null) in a read-only section or for a read-only key; the
    // first key of that name gets the value, cut to m_nMaxValueLen; else
    // (an empty name always) a new key is appended. Sets m_bModified when
    // something is stored.
    CXmlProfile::KeyNode* Set(std::string_view key, std::string_view value, int readOnly);

    // The same in two steps, so that a caller can overlap the index's memory
    // access with other work: Prepare(key) for the selected section, then
    // Set with what it returned, before any other SelectSection.
    struct PreparedKey {
        std::uint64_t hash;
    };
    // Inline for the loads, which call it for every key: once a section's
    // index is found, a key costs its hash and a prefetch.
    PreparedKey Prepare(std::string_view key) {
        if (selectedKeys_ == nullptr || key.empty()) return PrepareFirst(key);
        const std::uint64_t hash = FoldedHash(key, seed_);
        selectedKeys_->Prefetch(hash);
        return {hash};
    }
    CXmlProfile::KeyNode* Set(std::string_view key, std::string_view value, int readOnly,
                              PreparedKey prepared);

private:
    // A section of the profile; its position in sections_ is its value in
    // the section index.
    struct Section {
        CXmlProfile::SectionNode* node;
        std::unique_ptr<FoldedIndex<CXmlProfile::KeyNode*>> keys;  // null: not built or dropped
        bool indexedBefore = false;  // its index was built once already
        bool keepsKeys = false;      // rebuilt once: its index is never dropped again
    };
    static constexpr std::size_t kNoSection = ~std::size_t{0};

    std::size_t CurrentSection() { return resolved_ ? selected_ : ResolveSection(); }
    std::size_t ResolveSection();
    PreparedKey PrepareFirst(std::string_view key);
    FoldedIndex<CXmlProfile::KeyNode*>& SelectedKeys(std::size_t section);
    std::size_t FindSection(std::uint64_t hash, std::string_view name) const;
    std::size_t AddSection(std::uint64_t hash, CXmlProfile::SectionNode* node);
    FoldedIndex<CXmlProfile::KeyNode*>& KeysOf(std::size_t section);
    void IndexKeys(std::size_t section);
    void DropKeys(Section& entry);

    CXmlProfile& profile_;
    const HashSeed seed_ = ProcessHashSeed();  // read once, not at every key
    std::vector<Section> sections_;
    FoldedIndex<std::uint32_t> sectionIndex_;  // values: positions in sections_
    std::size_t keysInUse_ = kNoSection;       // the section whose key index was used last
    std::unique_ptr<FoldedIndex<CXmlProfile::KeyNode*>> spareKeys_;  // a dropped index's table
    std::string selectedName_;
    std::size_t selected_ = kNoSection;  // resolved lazily from selectedName_
    std::size_t expectedKeys_ = 0;       // the hint of the last SelectSection
    bool resolved_ = false;
    // The key index of the selected section once it is found: it stays
    // until another SelectSection (only the index of a section no longer
    // selected is ever dropped or replaced).
    FoldedIndex<CXmlProfile::KeyNode*>* selectedKeys_ = nullptr;
};

}  // namespace vevore

#endif
