// Bulk storing into a profile with exactly the results of SetKey by names,
// in time linear in the number of keys stored.
//
// SetKey walks the sections and then the section's keys for every call;
// storing a whole INI file that way is quadratic. This store keeps hash
// indexes, keyed by FoldCase (which agrees with the names' comparison), of
// the first section of each name and of the first key of each name in a
// section, exactly the nodes that FindSection and FindKey would find.
//
// Ownership and lifetime: the store belongs to one call. It borrows the
// profile, which nothing else may change while the store lives (the indexes
// would go stale).
#ifndef VEVORE_PERSIST_INDEXED_STORE_H
#define VEVORE_PERSIST_INDEXED_STORE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include <vevore/vevore.h>

namespace vevore {

class IndexedStore {
public:
    explicit IndexedStore(CXmlProfile& profile);
    IndexedStore(const IndexedStore&) = delete;
    IndexedStore& operator=(const IndexedStore&) = delete;

    // Selects the section that Set writes to, by name; like SetKey by
    // names, it is found or created only when Set runs, so a section that
    // receives no key is never created. An empty name refuses every Set.
    void SelectSection(std::string_view name);

    // SetKey(selected section, key, value, readOnly), with a non-null value:
    // refused (null) in a read-only section or for a read-only key; the
    // first key of that name gets the value, cut to m_nMaxValueLen; else
    // (an empty name always) a new key is appended. Sets m_bModified when
    // something is stored.
    CXmlProfile::KeyNode* Set(std::string_view key, std::string_view value, int readOnly);

private:
    // A section of the profile: its node, the number that its keys carry in
    // the key index, and whether its keys are in that index yet.
    struct SectionEntry {
        CXmlProfile::SectionNode* node;
        std::uint32_t id;
        bool keysIndexed;
    };
    // One flat index of keys for every section keeps the cost per section
    // small (a profile may hold a million sections of one key each).
    struct KeyId {
        std::uint32_t section;
        std::string folded;
        bool operator==(const KeyId& other) const {
            return section == other.section && folded == other.folded;
        }
    };
    struct KeyIdHash {
        std::size_t operator()(const KeyId& id) const;
    };

    SectionEntry* CurrentSection();
    SectionEntry* AddSection(std::string folded, CXmlProfile::SectionNode* node);
    void IndexKeys(SectionEntry& section);

    CXmlProfile& profile_;
    std::unordered_map<std::string, SectionEntry> sections_;  // by folded name
    std::unordered_map<KeyId, CXmlProfile::KeyNode*, KeyIdHash> keys_;
    std::string selectedName_;
    SectionEntry* selected_ = nullptr;  // resolved lazily from selectedName_
    bool resolved_ = false;
};

}  // namespace vevore

#endif
