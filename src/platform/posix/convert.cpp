// Conversion between the ANSI code page and UTF-16.
//
// UTF-8 goes through the library's own converter (the common case, and
// several times faster than a general converter); the other code pages go
// through tables filled from iconv and corrected to agree with the Windows
// build (codepage_table.h). Nothing fails: whatever cannot be converted
// becomes "?".
#include <string>
#include <string_view>

#include "base/codepage.h"
#include "base/utf16_units.h"
#include "base/utf8_utf16.h"
#include "platform/platform.h"
#include "platform/posix/codepage_table.h"

namespace vevore::platform {
namespace {

constexpr char16_t kReplacement16 = u'?';
constexpr char kReplacement = '?';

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
        if (StartsSurrogatePair(text, i)) ++i;
        out.push_back(kReplacement);
    }
    return out;
}

}  // namespace

std::u16string AnsiToUtf16(std::string_view text) {
    const unsigned int codepage = CurrentCodePage();
    if (codepage == 65001) return Utf8ToUtf16(text, kReplacement16);
    const posix::CodePageTable* table = posix::CodePageTable::For(codepage);
    return table == nullptr ? AsciiOnlyToUtf16(text) : table->ToUtf16(text);
}

std::string Utf16ToAnsi(std::u16string_view text) {
    const unsigned int codepage = CurrentCodePage();
    if (codepage == 65001) return Utf16ToUtf8(text, kReplacement);
    const posix::CodePageTable* table = posix::CodePageTable::For(codepage);
    return table == nullptr ? AsciiOnlyFromUtf16(text) : table->FromUtf16(text);
}

}  // namespace vevore::platform
