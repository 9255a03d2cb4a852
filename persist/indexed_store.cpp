#include "persist/indexed_store.h"

#include <memory>
#include <utility>

#include "module/codepage.h"

namespace vevore {

using SectionNode = CXmlProfile::SectionNode;
using KeyNode = CXmlProfile::KeyNode;

namespace {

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

std::size_t IndexedStore::KeyIdHash::operator()(const KeyId& id) const {
    return std::hash<std::string>()(id.folded) ^ (std::size_t{id.section} * 0x9E3779B97F4A7C15ull);
}

IndexedStore::IndexedStore(CXmlProfile& profile) : profile_(profile) {
    // FindSection never finds an empty name and returns the first match;
    // emplace keeps the first section of each name.
    for (SectionNode* node = profile_.m_Sections.First(); IsItem(node); node = node->m_pNext) {
        if (!node->m_pData->m_strName.empty()) AddSection(FoldCase(node->m_pData->m_strName), node);
    }
}

void IndexedStore::SelectSection(std::string_view name) {
    selectedName_.assign(name);
    selected_ = nullptr;
    resolved_ = false;
}

IndexedStore::SectionEntry* IndexedStore::AddSection(std::string folded, SectionNode* node) {
    const auto id = static_cast<std::uint32_t>(sections_.size());
    // Pointers to the map's values stay valid when it grows.
    return &sections_.emplace(std::move(folded), SectionEntry{node, id, false}).first->second;
}

IndexedStore::SectionEntry* IndexedStore::CurrentSection() {
    if (resolved_) return selected_;
    resolved_ = true;
    if (selectedName_.empty()) return selected_ = nullptr;
    std::string folded = FoldCase(selectedName_);
    auto found = sections_.find(folded);
    if (found != sections_.end()) return selected_ = &found->second;

    auto record = std::make_unique<CXmlProfileSection>();
    record->m_strName = selectedName_;
    SectionNode* node = AppendOwned(profile_.m_Sections, std::move(record));
    selected_ = AddSection(std::move(folded), node);
    selected_->keysIndexed = true;  // a new section has no keys yet
    return selected_;
}

void IndexedStore::IndexKeys(SectionEntry& section) {
    // FindKey never finds an empty name; emplace keeps the first of a name.
    for (KeyNode* node = section.node->m_pData->m_Keys.First(); IsItem(node); node = node->m_pNext) {
        const std::string& name = node->m_pData->m_strName;
        if (!name.empty()) keys_.emplace(KeyId{section.id, FoldCase(name)}, node);
    }
    section.keysIndexed = true;
}

KeyNode* IndexedStore::Set(std::string_view key, std::string_view value, int readOnly) {
    SectionEntry* section = CurrentSection();
    if (section == nullptr) return nullptr;
    CXmlProfileSection& record = *section->node->m_pData;
    if (record.m_bReadOnly != 0) return nullptr;

    KeyId id{section->id, std::string()};
    if (!key.empty()) {  // an empty name never finds a key: it always appends
        if (!section->keysIndexed) IndexKeys(*section);
        id.folded = FoldCase(key);
        auto found = keys_.find(id);
        if (found != keys_.end()) {
            CXmlProfileKey& existing = *found->second->m_pData;
            if (existing.m_bReadOnly != 0) return nullptr;
            existing.m_strValue.assign(LimitValue(value, profile_.m_nMaxValueLen));
            profile_.m_bModified = 1;
            return found->second;
        }
    }

    auto created = std::make_unique<CXmlProfileKey>();
    created->m_strName.assign(key);
    created->m_strValue.assign(value);  // a new key keeps its value whole
    created->m_bReadOnly = readOnly;
    KeyNode* node = AppendOwned(record.m_Keys, std::move(created));
    if (!key.empty()) keys_.emplace(std::move(id), node);
    profile_.m_bModified = 1;
    return node;
}

}  // namespace vevore
