// Conversion between the ANSI code page and UTF-16.
//
// UTF-8 has a converter of its own here (the common case, and several times
// faster than a general converter); the other code pages go through tables
// filled from iconv and corrected to agree with the Windows build
// (codepage_table.h). Nothing fails: whatever cannot be converted becomes "?".
#include <cstdint>
#include <string>
#include <string_view>

#include "base/codepage.h"
#include "platform/platform.h"
#include "platform/posix/codepage_table.h"
#include "base/utf16_units.h"

namespace vevore::platform {
namespace {

constexpr char16_t kReplacement16 = u'?';
constexpr char kReplacement = '?';

// --- UTF-8 ------------------------------------------------------------------

// Output is sized for the worst case first and cut to length at the end:
// one unit per byte at most this way, three bytes per unit the other way.
std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out(text.size(), u'\0');
    char16_t* o = &out[0];
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (std::size_t i = 0; i < text.size();) {
        if (p[i] < 0x80) {
            *o++ = p[i++];
            continue;
        }
        // The code page's own stepping decides what is a valid sequence: a
        // non-ASCII byte that stands alone is not a character.
        const std::size_t length = CharLength(text, i);
        std::uint32_t cp = 0;
        switch (length) {
            case 2: cp = (p[i] & 0x1Fu) << 6 | (p[i + 1] & 0x3Fu); break;
            case 3: cp = (p[i] & 0x0Fu) << 12 | (p[i + 1] & 0x3Fu) << 6 | (p[i + 2] & 0x3Fu); break;
            case 4:
                cp = (p[i] & 0x07u) << 18 | (p[i + 1] & 0x3Fu) << 12 | (p[i + 2] & 0x3Fu) << 6 |
                     (p[i + 3] & 0x3Fu);
                break;
            default: break;
        }
        i += length;
        if (cp == 0) {
            *o++ = kReplacement16;
        } else if (cp < 0x10000) {
            *o++ = static_cast<char16_t>(cp);
        } else {
            cp -= 0x10000;
            *o++ = static_cast<char16_t>(0xD800 + (cp >> 10));
            *o++ = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        }
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out(text.size() * 3, '\0');
    char* o = &out[0];
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t cp = text[i];
        if (cp < 0x80) {
            *o++ = static_cast<char>(cp);
            continue;
        }
        if (IsHighSurrogate(cp) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00u);
        } else if (IsHighSurrogate(cp) || IsLowSurrogate(cp)) {
            *o++ = kReplacement;
            continue;
        }
        if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | cp >> 6);
        } else if (cp < 0x10000) {
            *o++ = static_cast<char>(0xE0 | cp >> 12);
            *o++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        } else {  // two units became four bytes: within the six allowed
            *o++ = static_cast<char>(0xF0 | cp >> 18);
            *o++ = static_cast<char>(0x80 | (cp >> 12 & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        }
        *o++ = static_cast<char>(0x80 | (cp & 0x3F));
    }
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

// Without a table (iconv lacks the code page) only ASCII survives.
std::u16string AsciiOnlyToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char c : text) out.push_back(static_cast<unsigned char>(c) < 0x80 ? c : kReplacement16);
    return out;
}

std::string AsciiOnlyFromUtf16(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] < 0x80) {
            out.push_back(static_cast<char>(text[i]));
            continue;
        }
        if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) ++i;
        out.push_back(kReplacement);
    }
    return out;
}

}  // namespace

std::u16string AnsiToUtf16(std::string_view text) {
    const unsigned int codepage = CurrentCodePage();
    if (codepage == 65001) return Utf8ToUtf16(text);
    const posix::CodePageTable* table = posix::CodePageTable::For(codepage);
    return table == nullptr ? AsciiOnlyToUtf16(text) : table->ToUtf16(text);
}

std::string Utf16ToAnsi(std::u16string_view text) {
    const unsigned int codepage = CurrentCodePage();
    if (codepage == 65001) return Utf16ToUtf8(text);
    const posix::CodePageTable* table = posix::CodePageTable::For(codepage);
    return table == nullptr ? AsciiOnlyFromUtf16(text) : table->FromUtf16(text);
}

}  // namespace vevore::platform
