// Typed accessors: integers, flags, strings and byte data kept in key values.
//
// Every read goes through GetKey or FindKey and every write through SetKey,
// so names, read-only flags and the value length limit behave exactly as
// there.
//
// Integers are read as the C library's atoi reads them (leading white space,
// an optional sign, digits up to the first other character, 0 without
// digits), with one rule for text outside the 32-bit range: it is clamped to
// the nearest 32-bit value (INT32_MIN or INT32_MAX), as a 32-bit atol does.
// The same conversion serves GetProfileIntA, GetIniExLong, GetIniExULong and
// GetIniExBool, so the result never depends on the host's `long`.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <string>

#include "vevore/xml_profile.h"

namespace {

bool IsCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::int32_t ParseInt32(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size() && IsCSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulated as a negative number, whose range reaches INT32_MIN, and
    // saturated there: more digits cannot bring it back into range.
    constexpr std::int64_t kLowest = std::numeric_limits<std::int32_t>::min();
    std::int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = std::max(value * 10 - (text[i] - '0'), kLowest);
    }
    if (!negative) value = std::min<std::int64_t>(-value, std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(value);
}

// The key's value, or null when the section node does not hold the key.
const std::string* FindValue(CXmlProfile& profile, CXmlProfile::SectionNode* section,
                             const char* key) {
    CXmlProfile::KeyNode* node = profile.FindKey(section, key);
    return node != nullptr ? &node->m_pData->m_strValue : nullptr;
}

}  // namespace

std::string CXmlProfile::GetProfileStringA(const char* section, const char* key, const char* def) {
    if (section != nullptr && key != nullptr) return GetKey(section, key, def);
    return def != nullptr ? def : "";
}

int CXmlProfile::WriteProfileStringA(const char* section, const char* key, const char* value) {
    if (section == nullptr) return 0;
    // A null key or value keeps its SetKey meaning: it deletes.
    return SetKey(section, key, value, 0) != nullptr ? 1 : 0;
}

unsigned int CXmlProfile::GetProfileIntA(const char* section, const char* key, int def) {
    if (section == nullptr || key == nullptr) return static_cast<unsigned int>(def);
    const std::string value = GetProfileStringA(section, key, nullptr);
    if (value.empty()) return static_cast<unsigned int>(def);
    return static_cast<unsigned int>(ParseInt32(value));
}

int CXmlProfile::WriteProfileInt(const char* section, const char* key, int value) {
    if (section == nullptr || key == nullptr) return 0;
    char text[100] = {};
    std::snprintf(text, sizeof text, "%d", value);
    return WriteProfileStringA(section, key, text);
}

int CXmlProfile::WriteProfileBinary(const char* section, const char* key,
                                    const unsigned char* data, unsigned int size) {
    if (section == nullptr || key == nullptr || data == nullptr || size == 0) return 0;
    // Each byte as two letters "A".."P": the low four bits first.
    std::string text;
    text.reserve(2 * static_cast<std::size_t>(size));
    for (unsigned int i = 0; i < size; ++i) {
        text += static_cast<char>('A' + (data[i] & 15));
        text += static_cast<char>('A' + (data[i] >> 4));
    }
    return WriteProfileStringA(section, key, text.c_str());
}

int CXmlProfile::GetProfileBinary(const char* section, const char* key, unsigned char** data,
                                  unsigned int* size) {
    if (section == nullptr || key == nullptr || data == nullptr || size == nullptr) return 0;
    *data = nullptr;
    *size = 0;
    const std::string value = GetProfileStringA(section, key, nullptr);
    if (value.empty()) return 0;
    // The letters are not validated: any pair gives a byte by the same rule,
    // and an odd last character is ignored.
    const std::size_t count = value.size() / 2;
    unsigned char* bytes = new unsigned char[count];
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned low = static_cast<unsigned char>(value[2 * i]);
        const unsigned high = static_cast<unsigned char>(value[2 * i + 1]);
        bytes[i] = static_cast<unsigned char>((16 * high + low - 81) & 0xFF);
    }
    *data = bytes;
    *size = static_cast<unsigned int>(count);
    return 1;
}

// GetIniExLong and GetIniExULong are one operation under two names: both
// read through this routine. False, leaving *value alone, when the section
// node does not hold the key.
namespace {
bool ReadLong(CXmlProfile& profile, CXmlProfile::SectionNode* section, const char* key,
              std::int32_t* value) {
    const std::string* text = FindValue(profile, section, key);
    if (text == nullptr) return false;
    *value = ParseInt32(*text);
    return true;
}
}  // namespace

int CXmlProfile::GetIniExLong(SectionNode* section, const char* key, std::int32_t& value,
                              std::int32_t def) {
    std::int32_t read = 0;
    value = ReadLong(*this, section, key, &read) ? read : def;
    return 1;
}

int CXmlProfile::GetIniExULong(SectionNode* section, const char* key, std::uint32_t& value,
                               std::uint32_t def) {
    // The signed reading, as its unsigned 32-bit pattern ("-1" is 4294967295).
    std::int32_t read = 0;
    value = ReadLong(*this, section, key, &read) ? static_cast<std::uint32_t>(read) : def;
    return 1;
}

int CXmlProfile::GetIniExBool(SectionNode* section, const char* key, int& value, int def) {
    // A flag is an integer, not reduced to 0 and 1: "2" is 2, "true" is 0.
    const std::string* text = FindValue(*this, section, key);
    value = text != nullptr ? ParseInt32(*text) : def;
    return 1;
}

int CXmlProfile::GetIniExString(SectionNode* section, const char* key, char* buffer,
                                std::uint32_t size, const char* def) {
    const std::string* found = FindValue(*this, section, key);
    const std::string_view source = found != nullptr ? std::string_view(*found)
                                    : def != nullptr ? std::string_view(def)
                                                     : std::string_view();
    if (size == 0 || buffer == nullptr) return 1;  // no room even for the terminator
    // At most size - 1 bytes, cut by bytes (it may split a double-byte character).
    const std::size_t count = std::min<std::size_t>(size - 1, source.size());
    std::copy_n(source.data(), count, buffer);
    buffer[count] = '\0';
    return 1;
}
