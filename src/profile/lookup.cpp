// Finding, reading, creating, replacing and deleting sections and keys.
//
// No index: hosts walk the nodes and change the records themselves, so an
// index kept across calls could go stale. Every lookup walks its ring from
// the first node and returns the first match in list order.
#include <cstring>
#include <string>
#include <string_view>

#include "base/ascii_compare.h"
#include "base/codepage.h"
#include "base/inline_hints.h"
#include "runtime/record_pool.h"
#include "vevore/xml_profile.h"

namespace {

using SectionNode = CXmlProfile::SectionNode;
using KeyNode = CXmlProfile::KeyNode;

// The sentinel (null data) counts as no node at all.
template <class Node>
bool IsItem(const Node* node) {
    return node != nullptr && node->m_pData != nullptr;
}

bool IsNullOrEmpty(const char* text) { return text == nullptr || text[0] == '\0'; }

// A caller's name, measured inline.
std::string_view NameView(const char* name) {
    return {name, vevore::ascii::TerminatedLength(name)};
}

// EqualsNoCase, with the ASCII verdict inline: a lookup mostly compares
// short ASCII names, and the call would cost as much as the comparison.
inline bool NameMatches(std::string_view stored, std::string_view name) {
    switch (vevore::ascii::QuickAsciiVerdict(stored, name)) {
        case vevore::ascii::Verdict::kEqual: return true;
        case vevore::ascii::Verdict::kDifferent: return false;
        case vevore::ascii::Verdict::kUndecided: break;
    }
    return vevore::EqualsNoCase(stored, name);
}

// The first node of the ring at or after `from` whose name matches.
template <class Node>
VEVORE_NOINLINE Node* FindFromWithFallback(Node* from, std::string_view name) {
    for (Node* node = from; IsItem(node); node = node->m_pNext) {
        if (NameMatches(node->m_pData->m_strName, name)) return node;
    }
    return nullptr;
}

// The same walk for a name of at most eight bytes, for as long as the
// ASCII verdict settles it: the first eight bytes of each name do, so the
// walk calls nothing and holds little, and a hit at the front costs no
// saved registers. Longer names, and the rest of the walk from the first name
// the verdict cannot settle, go to the loop above.
template <class Node>
VEVORE_ALWAYS_INLINE Node* FindFrom(Node* from, std::string_view name) {
    if (name.size() > 8) return FindFromWithFallback(from, name);
    for (Node* node = from; IsItem(node); node = node->m_pNext) {
        switch (vevore::ascii::ShortNameVerdict(node->m_pData->m_strName, name)) {
            case vevore::ascii::Verdict::kEqual: return node;
            case vevore::ascii::Verdict::kDifferent: break;
            case vevore::ascii::Verdict::kUndecided: return FindFromWithFallback(node, name);
        }
    }
    return nullptr;
}

KeyNode* FindKeyFrom(KeyNode* from, std::string_view name) { return FindFrom(from, name); }

// The lookups by name behind the public ones, which may not call each other
// for speed: an exported function can be replaced at load time, so the
// compiler keeps every call to one.
VEVORE_ALWAYS_INLINE SectionNode* FindSectionInline(const CLinkedList<CXmlProfileSection>& sections,
                                                    const char* section) {
    if (IsNullOrEmpty(section)) return nullptr;
    return FindFrom(sections.First(), NameView(section));
}

VEVORE_ALWAYS_INLINE KeyNode* FindKeyInline(SectionNode* section, const char* key) {
    if (!IsItem(section) || IsNullOrEmpty(key)) return nullptr;
    return FindFrom(section->m_pData->m_Keys.First(), NameView(key));
}

// The same, called. GetKey takes the inline forms: its frame is built for
// the copy it returns anyway, and the two calls would cost as much as a
// lookup at the front. FindKey by names calls them: inlined there, they
// make its longer walks slower.
SectionNode* FindSectionIn(const CLinkedList<CXmlProfileSection>& sections, const char* section) {
    return FindSectionInline(sections, section);
}

KeyNode* FindKeyIn(SectionNode* section, const char* key) { return FindKeyInline(section, key); }

// A replacing value cut to the profile's limit. The comparison is signed, so
// a negative limit cuts every replaced value to nothing; the cut counts bytes
// and may split a double-byte character.
std::string_view LimitValue(std::string_view value, std::int32_t limit) {
    if (limit == 0 || static_cast<long long>(value.size()) <= limit) return value;
    return value.substr(0, limit < 0 ? 0 : static_cast<std::size_t>(limit));
}

}  // namespace

SectionNode* CXmlProfile::FindSection(const char* section) {
    return FindSectionIn(m_Sections, section);
}

KeyNode* CXmlProfile::FindKey(SectionNode* section, const char* key) {
    return FindKeyIn(section, key);
}

KeyNode* CXmlProfile::FindKey(const char* section, const char* key) {
    return FindKeyIn(FindSectionIn(m_Sections, section), key);
}

std::string CXmlProfile::GetKey(const char* section, const char* key, const char* def) {
    const KeyNode* node = FindKeyInline(FindSectionInline(m_Sections, section), key);
    if (node != nullptr) return node->m_pData->m_strValue;
    return def != nullptr ? def : "";
}

KeyNode* CXmlProfile::SetKey(SectionNode* section, const char* key, const char* value,
                             int readOnly) {
    const vevore::record_pool::HeapScope heapScope;
    if (!IsItem(section)) return nullptr;
    CXmlProfileSection* record = section->m_pData;
    if (record->m_bReadOnly != 0) return nullptr;

    if (key == nullptr) {
        // Deleting the section takes every key with it, read-only ones too.
        record->m_Keys.DeleteAllItems();
        delete record;
        CLinkedList<CXmlProfileSection>::RemoveNode(section);
        m_bModified = 1;
        return nullptr;
    }

    KeyNode* found = FindKey(section, key);
    if (found != nullptr && found->m_pData->m_bReadOnly != 0) return nullptr;

    if (found != nullptr && value == nullptr) {
        // Only the first key of the name guards the others: every key of that
        // name goes, whatever its own flag. The name is copied first: it may
        // be the m_strName of a key deleted here.
        const std::string name(key);
        while (found != nullptr) {
            KeyNode* next = found->m_pNext;
            delete found->m_pData;
            CLinkedList<CXmlProfileKey>::RemoveNode(found);
            found = FindKeyFrom(next, name);
        }
        m_bModified = 1;
        return nullptr;
    }

    if (found != nullptr) {
        // The name, flag and numbers of the key stay; only the value changes.
        found->m_pData->m_strValue.assign(LimitValue(value, m_nMaxValueLen));
        m_bModified = 1;
        return found;
    }

    // A new key keeps its value whole, whatever the limit.
    CXmlProfileKey* created = new CXmlProfileKey(key, value, readOnly);
    KeyNode* node;
    try {
        node = record->m_Keys.AddTail(created);
    } catch (...) {
        delete created;
        throw;
    }
    m_bModified = 1;
    return node;
}

KeyNode* CXmlProfile::SetKey(const char* section, const char* key, const char* value,
                             int readOnly) {
    if (IsNullOrEmpty(section)) return nullptr;
    SectionNode* node = FindSection(section);
    if (node == nullptr) {
        // Creating the section alone is not a change: a refused or empty
        // request below leaves m_bModified as it was.
        const vevore::record_pool::HeapScope heapScope;
        CXmlProfileSection* created = new CXmlProfileSection;
        try {
            created->m_strName = section;
            node = m_Sections.AddTail(created);
        } catch (...) {
            delete created;
            throw;
        }
    }
    return SetKey(node, key, value, readOnly);
}

int CXmlProfile::IsSection(const char* section) { return FindSection(section) != nullptr; }

int CXmlProfile::IsKey(const char* section, const char* key) {
    return FindKey(section, key) != nullptr;
}

SectionNode* CXmlProfile::GetFirst() {
    return m_Sections.IsEmpty() ? nullptr : m_Sections.First();
}

int CXmlProfile::GetReadOnly(SectionNode* section) {
    return IsItem(section) ? section->m_pData->m_bReadOnly : 0;
}

void CXmlProfile::SetReadOnly(SectionNode* section, int readOnly) {
    if (!IsItem(section)) return;
    section->m_pData->m_bReadOnly = readOnly;
    m_bModified = 1;
}

int CXmlProfile::GetReadOnly(KeyNode* key) { return IsItem(key) ? key->m_pData->m_bReadOnly : 0; }

void CXmlProfile::SetReadOnly(KeyNode* key, int readOnly) {
    if (!IsItem(key)) return;
    key->m_pData->m_bReadOnly = readOnly;
    m_bModified = 1;
}
