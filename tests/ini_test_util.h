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

// A fresh folder, removed with its contents at the end of the test.
class TempDir {
public:
    TempDir() {
        std::random_device random;
        for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
            const auto candidate = std::filesystem::temp_directory_path() /
                                   ("vevore-ini-" + std::to_string(random()));
            if (std::filesystem::create_directory(candidate)) path_ = candidate.string();
        }
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace ini_test

#endif
