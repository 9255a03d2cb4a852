// Counting sections and keys, snapshots of them as arrays that the host
// owns (made with new[], freed by the host with delete[]), and writing an
// array of keys back into a section.
#include <cstddef>
#include <memory>
#include <string_view>

#include "runtime/record_pool.h"
#include "profile/indexed_store.h"
#include "vevore/xml_profile.h"

unsigned int CXmlProfile::GetNumSections() {
    return static_cast<unsigned int>(m_Sections.Count());
}

unsigned int CXmlProfile::GetSections(CXmlProfileSectionEntry** entries) {
    if (entries == nullptr) return 0;
    const unsigned int count = GetNumSections();
    if (count == 0) return 0;  // the host's pointer stays as it was
    // Filled before it is handed over, so a failed copy leaks nothing.
    std::unique_ptr<CXmlProfileSectionEntry[]> array(new CXmlProfileSectionEntry[count]);
    unsigned int i = 0;
    for (SectionNode* node = m_Sections.First();
         i < count && node != nullptr && node->m_pData != nullptr; node = node->m_pNext, ++i) {
        array[i].m_strName = node->m_pData->m_strName;
        array[i].m_bReadOnly = node->m_pData->m_bReadOnly;
    }
    *entries = array.release();
    return count;
}

unsigned int CXmlProfile::GetNumKeys(const char* section) {
    const SectionNode* node = FindSection(section);
    return node != nullptr ? static_cast<unsigned int>(node->m_pData->m_Keys.Count()) : 0;
}

unsigned int CXmlProfile::GetKeys(const char* section, CXmlProfileKey** keys) {
    const unsigned int count = GetNumKeys(section);
    if (count == 0 || keys == nullptr) return 0;  // the host's pointer stays as it was
    // The entries' two numbers stay 0, as the constructor leaves them.
    std::unique_ptr<CXmlProfileKey[]> array(new CXmlProfileKey[count]);
    unsigned int i = 0;
    for (KeyNode* node = FindSection(section)->m_pData->m_Keys.First();
         i < count && node != nullptr && node->m_pData != nullptr; node = node->m_pNext, ++i) {
        array[i].m_strName = node->m_pData->m_strName;
        array[i].m_strValue = node->m_pData->m_strValue;
        array[i].m_bReadOnly = node->m_pData->m_bReadOnly;
    }
    *keys = array.release();
    return count;
}

int CXmlProfile::SetKeys(const char* section, CXmlProfileKey* keys, unsigned int count) {
    if (section == nullptr || section[0] == '\0' || keys == nullptr || count == 0) return 0;
    // Each entry as SetKey(section, name, value, readOnly) by names, through
    // an index of the section's keys, so that a large array stays linear.
    // Names and values are taken as SetKey's C strings see them.
    const vevore::record_pool::HeapScope heapScope;
    vevore::IndexedStore store(*this);
    store.SelectSection(section);
    int stored = 0;
    for (unsigned int i = 0; i < count; ++i) {
        const CXmlProfileKey& entry = keys[i];
        if (store.Set(std::string_view(entry.m_strName.c_str()),
                      std::string_view(entry.m_strValue.c_str()), entry.m_bReadOnly) != nullptr) {
            stored = 1;
        }
    }
    return stored;
}
