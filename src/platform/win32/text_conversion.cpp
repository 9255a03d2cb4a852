// Conversion between the library's ANSI code page (the one selected with
// VevOre_SetCodePage, used in place of CP_ACP) and UTF-16, through the
// kernel's converters. Both directions turn what the other side cannot hold
// into "?", as the Linux build does.
#include <climits>
#include <string>
#include <string_view>

#include "base/codepage.h"
#include "platform/platform.h"
#include "base/utf16_units.h"
#include "platform/win32/windows_api.h"

namespace vevore::platform {
namespace {

constexpr UINT kUtf8 = 65001;
constexpr UINT kWestern = 1252;

// The five bytes that code page 1252 leaves undefined. The kernel maps them
// to the C1 controls U+0081 ... U+009D and back; the library treats them as
// no character, in both directions, as on Linux.
bool IsUndefinedInWestern(unsigned int value) {
    return value == 0x81 || value == 0x8D || value == 0x8F || value == 0x90 || value == 0x9D;
}

bool HasUndefinedWesternByte(std::string_view text) {
    for (char c : text) {
        if (IsUndefinedInWestern(static_cast<unsigned char>(c))) return true;
    }
    return false;
}

// Converts text that holds only valid characters; false when the converter
// finds one it rejects (or the text is too long for one call).
bool ConvertValidToUtf16(UINT codepage, std::string_view text, std::u16string* out) {
    if (text.size() > INT_MAX) return false;
    if (codepage == kWestern && HasUndefinedWesternByte(text)) return false;
    const int length = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(codepage, MB_ERR_INVALID_CHARS, text.data(), length,
                                          nullptr, 0);
    if (units <= 0) return false;
    std::u16string result(static_cast<std::size_t>(units), u'\0');
    if (MultiByteToWideChar(codepage, MB_ERR_INVALID_CHARS, text.data(), length,
                            reinterpret_cast<wchar_t*>(&result[0]), units) != units) {
        return false;
    }
    out->append(result);
    return true;
}

// The slow path for text with invalid sequences: one character of the code
// page at a time, by the library's own character boundaries. A character
// that does not convert gives "?" for its first byte, and conversion goes on
// at the next byte (so in 932 a lead byte before a space is "?" and the space
// stays), as the Linux converter does.
std::u16string ConvertByCharacters(UINT codepage, std::string_view text) {
    std::u16string result;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = CharLength(text, pos);
        if (ConvertValidToUtf16(codepage, text.substr(pos, length), &result)) {
            pos += length;
        } else {
            result.push_back(u'?');
            ++pos;
        }
    }
    return result;
}

// Lone surrogates have no character in any code page, and the double-byte
// and Western code pages hold no character beyond U+FFFF: each becomes one
// "?" (the kernel would make a lone one U+FFFD in UTF-8, and a pair two
// default characters elsewhere). So do the C1 controls that stand for the
// undefined bytes of 1252.
std::u16string WithUnmappableUnitsReplaced(std::u16string_view text, UINT codepage) {
    const bool keepPairs = codepage == kUtf8;
    std::u16string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool pair = StartsSurrogatePair(text, i);
        if (pair && keepPairs) {
            result.append(text.substr(i, 2));
            ++i;
        } else if (pair || IsSurrogate(text[i])) {
            result.push_back(u'?');
            if (pair) ++i;
        } else if (codepage == kWestern && IsUndefinedInWestern(text[i])) {
            result.push_back(u'?');
        } else {
            result.push_back(text[i]);
        }
    }
    return result;
}

void AppendAnsi(UINT codepage, std::u16string_view units, std::string* out) {
    const wchar_t* data = reinterpret_cast<const wchar_t*>(units.data());
    const int length = static_cast<int>(units.size());
    // UTF-8 takes neither flags nor a default character; the other code pages
    // map what they cannot hold to "?" instead of a look-alike.
    const DWORD flags = codepage == kUtf8 ? 0 : WC_NO_BEST_FIT_CHARS;
    const char* fallback = codepage == kUtf8 ? nullptr : "?";
    const int bytes = WideCharToMultiByte(codepage, flags, data, length, nullptr, 0, fallback,
                                          nullptr);
    if (bytes <= 0) {
        out->append(units.size(), '?');
        return;
    }
    const std::size_t start = out->size();
    out->resize(start + static_cast<std::size_t>(bytes));
    WideCharToMultiByte(codepage, flags, data, length, &(*out)[start], bytes, fallback, nullptr);
}

}  // namespace

std::u16string AnsiToUtf16(std::string_view text) {
    const UINT codepage = CurrentCodePage();
    std::u16string result;
    if (text.empty() || ConvertValidToUtf16(codepage, text, &result)) return result;
    return ConvertByCharacters(codepage, text);
}

std::string Utf16ToAnsi(std::u16string_view text) {
    const UINT codepage = CurrentCodePage();
    const std::u16string clean = WithUnmappableUnitsReplaced(text, codepage);
    std::string result;
    // One call takes at most INT_MAX units; pieces never split a pair.
    constexpr std::size_t kPiece = 1u << 28;
    for (std::size_t pos = 0; pos < clean.size();) {
        std::size_t count = clean.size() - pos < kPiece ? clean.size() - pos : kPiece;
        if (pos + count < clean.size() && IsHighSurrogate(clean[pos + count - 1])) --count;
        AppendAnsi(codepage, std::u16string_view(clean).substr(pos, count), &result);
        pos += count;
    }
    return result;
}

}  // namespace vevore::platform
