#include "ini_entries.h"

#include <vector>

#include "lead_bytes.h"

namespace vevore_tool {
namespace {

// A character of the text: a byte, a two-byte character (as 0x100 and up) or
// a UTF-16 unit. Only the ASCII ones matter here.
using Characters = std::vector<unsigned>;

bool IsIniBlank(unsigned c) {
    return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n' || c == 0x1A;
}

Characters Utf16Units(const std::string& bytes, bool big_endian) {
    Characters units;
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        unsigned first = static_cast<unsigned char>(bytes[i]);
        unsigned second = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(big_endian ? (first << 8 | second) : (second << 8 | first));
    }
    return units;
}

// Two-byte characters become one value above 0xFF, so that their trail byte
// is never taken for a line end, "=" or "]".
Characters CodePageCharacters(const std::string& bytes, std::size_t from, unsigned codepage) {
    Characters characters;
    for (std::size_t i = from; i < bytes.size();) {
        std::size_t length = CharLengthAt(codepage, bytes, i);
        characters.push_back(length == 2 ? 0x100u + static_cast<unsigned char>(bytes[i + 1])
                                         : static_cast<unsigned char>(bytes[i]));
        i += length;
    }
    return characters;
}

Characters DecodeText(const std::string& bytes, unsigned codepage) {
    if (bytes.compare(0, 2, "\xFF\xFE") == 0) return Utf16Units(bytes, false);
    if (bytes.compare(0, 2, "\xFE\xFF") == 0) return Utf16Units(bytes, true);
    std::size_t from = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    // A UTF-8 mark means UTF-8 text, which has no lead bytes that swallow
    // ASCII characters.
    return CodePageCharacters(bytes, from, from == 3 ? 65001 : codepage);
}

bool IsEntryLine(const Characters& text, std::size_t begin, std::size_t end) {
    while (begin < end && IsIniBlank(text[begin])) ++begin;
    while (end > begin && IsIniBlank(text[end - 1])) --end;
    if (begin == end || text[begin] == ';') return false;
    bool has_bracket = false, has_equals = false;
    for (std::size_t i = begin; i < end; ++i) {
        has_bracket = has_bracket || text[i] == ']';
        has_equals = has_equals || text[i] == '=';
    }
    if (text[begin] == '[' && has_bracket) return false;
    return has_equals;
}

}  // namespace

std::size_t CountIniEntryLines(const std::string& bytes, unsigned codepage) {
    Characters text = DecodeText(bytes, codepage);
    std::size_t count = 0, line_start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\r' || text[i] == '\n') {
            if (IsEntryLine(text, line_start, i)) ++count;
            line_start = i + 1;
        }
    }
    return count;
}

}  // namespace vevore_tool
