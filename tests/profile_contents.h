// A profile's contents as plain values, for comparing what a save and a
// load leave of a profile. Read-only flags are kept as set or not set, since
// the file writes "1" for any non-zero flag.
#ifndef VEVORE_TESTS_PROFILE_CONTENTS_H
#define VEVORE_TESTS_PROFILE_CONTENTS_H

#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include <vevore/vevore.h>

namespace profile_contents {

struct KeyRecord {
    std::string name, value;
    bool readOnly;
    std::int32_t xsFlag, sjFlag;
    bool operator==(const KeyRecord& o) const {
        return std::tie(name, value, readOnly, xsFlag, sjFlag) ==
               std::tie(o.name, o.value, o.readOnly, o.xsFlag, o.sjFlag);
    }
};

struct SectionRecord {
    std::string name;
    bool readOnly;
    std::vector<KeyRecord> keys;
    bool operator==(const SectionRecord& o) const {
        return std::tie(name, readOnly, keys) == std::tie(o.name, o.readOnly, o.keys);
    }
};

using Contents = std::vector<SectionRecord>;

inline Contents Read(const CXmlProfile& profile) {
    Contents contents;
    for (auto* node = profile.m_Sections.First(); node != nullptr && node->m_pData != nullptr;
         node = node->m_pNext) {
        SectionRecord section{node->m_pData->m_strName, node->m_pData->m_bReadOnly != 0, {}};
        for (auto* key = node->m_pData->m_Keys.First(); key != nullptr && key->m_pData != nullptr;
             key = key->m_pNext) {
            const CXmlProfileKey& k = *key->m_pData;
            section.keys.push_back(
                {k.m_strName, k.m_strValue, k.m_bReadOnly != 0, k.m_nXsFlag, k.m_nSjFlag});
        }
        contents.push_back(section);
    }
    return contents;
}

}  // namespace profile_contents

#endif
