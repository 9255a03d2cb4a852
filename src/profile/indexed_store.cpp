#include "profile/indexed_store.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace vevore {

using SectionNode = CXmlProfile::SectionNode;
using KeyNode = CXmlProfile::KeyNode;

namespace {

const std::string& KeyName(const KeyNode* node) { return node->m_pData->m_strName; }

template <class Node>
bool IsItem(const Node* node) {
    return node != nullptr && node->m_pData != nullptr;
}

// The replacing value cut as SetKey cuts it: signed comparison, so a
// negative limit cuts to nothing; bytes, so a character may be split.
std::string_view LimitValue(std::string_view value, std::int32_t limit) {
    if (limit == 0 || static_cast<long long>(value.size()) <= limit) return value;
    return value.substr(0, limit < 0 ? 0 : static_cast<std::size_t>(limit));
}

// Appends an item to a ring without leaking it when the node allocation fails.
template <class T>
CLinkedListElement<T>* AppendOwned(CLinkedList<T>& list, std::unique_ptr<T> item) {
    CLinkedListElement<T>* node = list.AddTail(item.get());
    item.release();
    return node;
}

}  // namespace

IndexedStore::IndexedStore(CXmlProfile& profile) : profile_(profile) {
    // FindSection never finds an empty name and returns the first match.
    for (SectionNode* node = profile_.m_Sections.First(); IsItem(node); node = node->m_pNext) {
        const std::string& name = node->m_pData->m_strName;
        if (name.empty()) continue;
        const std::uint64_t hash = FoldedHash(name, seed_);
        if (FindSection(hash, name) == kNoSection) AddSection(hash, node);
    }
}

void IndexedStore::SelectSection(std::string_view name, std::size_t expectedKeys) {
    selectedName_.assign(name);
    expectedKeys_ = expectedKeys;
    selected_ = kNoSection;
    resolved_ = false;
    selectedKeys_ = nullptr;
}

std::size_t IndexedStore::FindSection(std::uint64_t hash, std::string_view name) const {
    auto nameOf = [this](std::uint32_t position) -> const std::string& {
        return sections_[position].node->m_pData->m_strName;
    };
    const std::uint32_t* found = sectionIndex_.Find(hash, name, nameOf);
    return found != nullptr ? *found : kNoSection;
}

std::size_t IndexedStore::AddSection(std::uint64_t hash, SectionNode* node) {
    const std::size_t position = sections_.size();
    sections_.push_back(Section{node, nullptr});
    sectionIndex_.Add(hash, static_cast<std::uint32_t>(position));
    return position;
}

std::size_t IndexedStore::ResolveSection() {
    resolved_ = true;
    if (selectedName_.empty()) return selected_ = kNoSection;
    const std::uint64_t hash = FoldedHash(selectedName_, seed_);
    const std::size_t found = FindSection(hash, selectedName_);
    if (found != kNoSection) return selected_ = found;

    auto record = std::make_unique<CXmlProfileSection>();
    record->m_strName = selectedName_;
    selected_ = AddSection(hash, AppendOwned(profile_.m_Sections, std::move(record)));
    return selected_;
}

FoldedIndex<KeyNode*>& IndexedStore::KeysOf(std::size_t section) {
    if (keysInUse_ != section) {
        if (keysInUse_ != kNoSection && !sections_[keysInUse_].keepsKeys) {
            DropKeys(sections_[keysInUse_]);
        }
        keysInUse_ = section;
    }
    if (sections_[section].keys == nullptr) IndexKeys(section);
    return *sections_[section].keys;
}

void IndexedStore::DropKeys(Section& entry) {
    // A table much larger than its keys (sized by a hint that was too large)
    // would cost more to empty than to allocate anew.
    constexpr std::size_t kSlotsPerKey = 8;
    const FoldedIndex<KeyNode*>& keys = *entry.keys;
    if (keys.TableSize() <= kSlotsPerKey * std::max<std::size_t>(keys.Size(), 16)) {
        spareKeys_ = std::move(entry.keys);
    }
    entry.keys.reset();
}

void IndexedStore::IndexKeys(std::size_t section) {
    Section& entry = sections_[section];
    if (spareKeys_ != nullptr) {
        spareKeys_->Clear();
        entry.keys = std::move(spareKeys_);
    } else {
        entry.keys = std::make_unique<FoldedIndex<KeyNode*>>();
    }
    if (entry.indexedBefore) entry.keepsKeys = true;
    entry.indexedBefore = true;
    // FindKey never finds an empty name and returns the first of a name.
    FoldedIndex<KeyNode*>& index = *entry.keys;
    // Four slots a key where that table stays small enough for the cache,
    // so that a new key's probe meets fewer taken slots; a larger one, whose
    // memory counts in a load's peak, keeps two.
    constexpr std::size_t kRoomyTableBytes = std::size_t{64} * 1024;
    const bool roomy = FoldedIndex<KeyNode*>::BytesOfSlots(4 * expectedKeys_) <= kRoomyTableBytes;
    index.Reserve(expectedKeys_, roomy ? 4 : 2);
    for (KeyNode* node = entry.node->m_pData->m_Keys.First(); IsItem(node); node = node->m_pNext) {
        const std::string& name = node->m_pData->m_strName;
        if (name.empty()) continue;
        const std::uint64_t hash = FoldedHash(name, seed_);
        if (index.Find(hash, name, KeyName) == nullptr) index.Add(hash, node);
    }
}

FoldedIndex<KeyNode*>& IndexedStore::SelectedKeys(std::size_t section) {
    if (selectedKeys_ == nullptr) selectedKeys_ = &KeysOf(section);
    return *selectedKeys_;
}

IndexedStore::PreparedKey IndexedStore::PrepareFirst(std::string_view key) {
    const std::size_t section = CurrentSection();
    if (section == kNoSection || key.empty()) return {0};
    const std::uint64_t hash = FoldedHash(key, seed_);
    SelectedKeys(section).Prefetch(hash);
    return {hash};
}

KeyNode* IndexedStore::Set(std::string_view key, std::string_view value, int readOnly) {
    return Set(key, value, readOnly, Prepare(key));
}

KeyNode* IndexedStore::Set(std::string_view key, std::string_view value, int readOnly,
                           PreparedKey prepared) {
    const std::size_t section = CurrentSection();
    if (section == kNoSection) return nullptr;
    CXmlProfileSection& record = *sections_[section].node->m_pData;
    if (record.m_bReadOnly != 0) return nullptr;

    // An empty name never finds a key: it always appends.
    FoldedIndex<KeyNode*>* keys = nullptr;
    FoldedIndex<KeyNode*>::Probe probe{nullptr, 0};
    if (!key.empty()) {
        keys = &SelectedKeys(section);
        probe = keys->FindForAdd(prepared.hash, key, KeyName);
        if (KeyNode* const* found = probe.found) {
            CXmlProfileKey& existing = *(*found)->m_pData;
            if (existing.m_bReadOnly != 0) return nullptr;
            existing.m_strValue.assign(LimitValue(value, profile_.m_nMaxValueLen));
            profile_.m_bModified = 1;
            return *found;
        }
    }

    // Appended into the new key's empty strings: the library's append costs
    // half of what its general assign does (which handles an overlap).
    auto created = std::make_unique<CXmlProfileKey>();
    created->m_strName.append(key);
    created->m_strValue.append(value);  // a new key keeps its value whole
    created->m_bReadOnly = readOnly;
    KeyNode* node = AppendOwned(record.m_Keys, std::move(created));
    if (keys != nullptr) keys->AddAt(probe, prepared.hash, node);
    profile_.m_bModified = 1;
    return node;
}

}  // namespace vevore
