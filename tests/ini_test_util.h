// Helpers shared by the INI, typed value and enumeration tests.
#ifndef VEVORE_TESTS_INI_TEST_UTIL_H
#define VEVORE_TESTS_INI_TEST_UTIL_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>

#include <vevore/vevore.h>

#include "tests/scratch_files.h"

namespace ini_test {

// UTF-16 text as file bytes, little- or big-endian, without a mark.
inline std::string Utf16(std::u16string_view text, bool bigEndian) {
    std::string bytes;
    for (char16_t unit : text) {
        const char low = static_cast<char>(unit & 0xFF);
        const char high = static_cast<char>(unit >> 8);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Every section and key with every field, one line each, in list order.
inline std::string Dump(const CXmlProfile& profile) {
    std::string out;
    for (auto* node = profile.m_Sections.m_pHead->m_pNext; node->m_pData != nullptr;
         node = node->m_pNext) {
        const CXmlProfileSection& section = *node->m_pData;
        out += "[" + section.m_strName + "] ro=" + std::to_string(section.m_bReadOnly) + "\n";
        for (auto* key = section.m_Keys.m_pHead->m_pNext; key->m_pData != nullptr;
             key = key->m_pNext) {
            const CXmlProfileKey& k = *key->m_pData;
            out += "  " + k.m_strName + "=" + k.m_strValue + " ro=" + std::to_string(k.m_bReadOnly) +
                   " xs=" + std::to_string(k.m_nXsFlag) + " sj=" + std::to_string(k.m_nSjFlag) +
                   "\n";
        }
    }
    return out;
}

using TempDir = vevore_test::ScratchFolder;
using vevore_test::ReadFileBytes;
using vevore_test::WriteFileBytes;

}  // namespace ini_test

#endif
