// A tree-walking XML profile loader kept as a reference for the streaming
// CXmlProfile::Load: it reads the file with CXmlParser::Load, walks the tree
// with the parser's navigation operations and GetValue, and finds repeats
// with the profile's own FindSection and FindKey, the plain way. Tests and
// the fuzzer compare the two on any input.
#ifndef VEVORE_TESTS_PROFILE_REFERENCE_LOADER_H
#define VEVORE_TESTS_PROFILE_REFERENCE_LOADER_H

#include <cstdint>
#include <string>

#include <vevore/vevore.h>

namespace profile_reference {

// atoi's reading, saturating out of range.
inline std::int32_t ReadInteger(const std::string& text) {
    std::size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r'))) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) negative = text[pos++] == '-';
    std::int64_t magnitude = 0;
    for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
        magnitude = magnitude * 10 + (text[pos] - '0');
        if (magnitude > (std::int64_t{1} << 31)) magnitude = std::int64_t{1} << 31;
    }
    if (negative) return static_cast<std::int32_t>(-magnitude);
    return static_cast<std::int32_t>(magnitude > INT32_MAX ? INT32_MAX : magnitude);
}

// Fills profile (which must be empty, with its settings and vocabulary set)
// from the file and keeps its counters; returns what Load returns. The
// file name and the flags other than the counters are left alone.
inline int Load(CXmlProfile& profile, const char* fileName, CXmlProfile::ENCODING encoding) {
    profile.m_nDupKeys = 0;
    profile.m_nBadKeys = 0;
    profile.m_bDupSection = 0;
    CXmlParser parser;
    if (parser.Load(fileName, static_cast<CXmlParser::ENCODING>(encoding)) == 0) return 0;
    CXmlElement* root = parser.GetRootElement();
    if (root->m_strName != profile.m_strTagProfile) return 1;
    for (CXmlElement* element = parser.GetFirstChild(root); element != nullptr;
         element = parser.GetNextSibling(root)) {
        if (element->m_strName != profile.m_strTagSection) continue;
        const std::string name = element->GetValue(profile.m_strAttrName.c_str());
        if (name.empty()) continue;
        const std::int32_t readOnly =
            ReadInteger(element->GetValue(profile.m_strAttrReadOnly.c_str()));
        if (profile.FindSection(name.c_str()) != nullptr) {
            profile.m_bDupSection = 1;
            return 0;
        }
        CXmlProfile::SectionNode* section = nullptr;
        for (CXmlElement* keyElement = parser.GetFirstChild(element); keyElement != nullptr;
             keyElement = parser.GetNextSibling(element)) {
            if (keyElement->m_strName != profile.m_strTagKey) continue;
            const std::string keyName = keyElement->GetValue(profile.m_strAttrName.c_str());
            const std::string value = keyElement->GetValue(profile.m_strAttrValue.c_str());
            const std::int32_t keyReadOnly =
                ReadInteger(keyElement->GetValue(profile.m_strAttrReadOnly.c_str()));
            const std::int32_t xsFlag =
                ReadInteger(keyElement->GetValue(profile.m_strAttrXsFlag.c_str()));
            const std::int32_t sjFlag =
                ReadInteger(keyElement->GetValue(profile.m_strAttrSjFlag.c_str()));
            if (keyName.empty() || value.empty()) {
                ++profile.m_nBadKeys;
                continue;
            }
            if (section == nullptr) {
                auto* created = new CXmlProfileSection();
                created->m_strName = name;
                created->m_bReadOnly = readOnly;
                section = profile.m_Sections.AddTail(created);
            }
            if (profile.m_bSkipDupKeys != 0 && profile.FindKey(section, keyName.c_str()) != nullptr) {
                ++profile.m_nDupKeys;
                continue;
            }
            auto* key = new CXmlProfileKey(keyName.c_str(), value.c_str(), 0);
            key->m_bReadOnly = keyReadOnly;
            key->m_nXsFlag = xsFlag;
            key->m_nSjFlag = sjFlag;
            section->m_pData->m_Keys.AddTail(key);
        }
    }
    return 1;
}

}  // namespace profile_reference

#endif
