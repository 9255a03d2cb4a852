// Helpers shared by the XML profile file tests: a scratch folder, whole-file
// reads and writes, and a compact text form of a profile's contents.
#ifndef VEVORE_TESTS_PROFILE_FILE_TEST_UTIL_H
#define VEVORE_TESTS_PROFILE_FILE_TEST_UTIL_H

#include <cstdint>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <vevore/vevore.h>

#include "base/codepage.h"
#include "tests/code_page_scope.h"
#include "tests/scratch_files.h"

namespace profile_file_test {

using vevore_test::ReadFileBytes;
using vevore_test::ScratchFolder;
using vevore_test::WriteFileBytes;

// UTF-16LE bytes with FF FE of a text that is ASCII only.
inline std::string AsciiToUtf16File(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// "name{key=value ro xs sj|...}" per section, read-only flags as stored.
inline std::string Describe(const CXmlProfile& profile) {
    std::string text;
    for (auto* node = profile.m_Sections.First(); node != nullptr && node->m_pData != nullptr;
         node = node->m_pNext) {
        const CXmlProfileSection& section = *node->m_pData;
        if (!text.empty()) text += ' ';
        text += section.m_strName;
        if (section.m_bReadOnly != 0) text += "(ro" + std::to_string(section.m_bReadOnly) + ")";
        text += '{';
        bool first = true;
        for (auto* keyNode = section.m_Keys.First();
             keyNode != nullptr && keyNode->m_pData != nullptr; keyNode = keyNode->m_pNext) {
            const CXmlProfileKey& key = *keyNode->m_pData;
            if (!first) text += '|';
            first = false;
            text += key.m_strName + "=" + key.m_strValue;
            if (key.m_bReadOnly != 0) text += " ro" + std::to_string(key.m_bReadOnly);
            if (key.m_nXsFlag != 0) text += " xs" + std::to_string(key.m_nXsFlag);
            if (key.m_nSjFlag != 0) text += " sj" + std::to_string(key.m_nSjFlag);
        }
        text += '}';
    }
    return text;
}

// Appends a key with the given fields, creating the section when needed.
inline CXmlProfileKey* AddKey(CXmlProfile& profile, const char* section, const char* name,
                              const char* value, int readOnly = 0, int xsFlag = 0,
                              int sjFlag = 0) {
    CXmlProfileSection* target = nullptr;
    for (auto* node = profile.m_Sections.First(); node != nullptr && node->m_pData != nullptr;
         node = node->m_pNext) {
        if (node->m_pData->m_strName == section) target = node->m_pData;
    }
    if (target == nullptr) {
        target = new CXmlProfileSection();
        target->m_strName = section;
        profile.m_Sections.AddTail(target);
    }
    auto* key = new CXmlProfileKey(name, value, readOnly);
    key->m_nXsFlag = xsFlag;
    key->m_nSjFlag = sjFlag;
    target->m_Keys.AddTail(key);
    return key;
}

using vevore_test::CodePageScope;

// Sets the eight element and attribute names of the XML dialect, in the
// order of the profile's fields: profile, section, key, name, value,
// readonly, xsflag, sjflag.
inline void SetVocabulary(CXmlProfile& profile, const std::array<const char*, 8>& names) {
    std::string* fields[] = {&profile.m_strTagProfile, &profile.m_strTagSection,
                             &profile.m_strTagKey,     &profile.m_strAttrName,
                             &profile.m_strAttrValue,  &profile.m_strAttrReadOnly,
                             &profile.m_strAttrXsFlag, &profile.m_strAttrSjFlag};
    for (std::size_t i = 0; i < names.size(); ++i) *fields[i] = names[i];
}

}  // namespace profile_file_test

#endif
