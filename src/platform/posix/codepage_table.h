// The conversion of one double-byte code page or of 1252 as lookup tables:
// one entry per byte, per lead byte and the byte after it, and per UTF-16
// unit. They are filled from glibc's iconv one character at a time, then
// corrected where the Windows build converts a character otherwise (its
// user-defined areas, the control 0x80, a few look-alikes; the list is
// codepage_overrides.inc, written by scripts/gen_codepage_tables.py from a
// recording of that build), so that both builds give the same bytes.
//
// Converting by characters, not by iconv's run over the text, is what the
// Windows build does where text holds invalid sequences, and it keeps
// iconv's own stepping out of it (CP949 of glibc, for one, steps past the
// whole of A2 E8 when it rejects it). Private to this folder.
//
// A table takes about 260 KiB and is built on the first conversion in its
// code page; converting is then a lookup per character instead of a run of
// iconv.
//
// Thread-safety: a table is built once, on first use, and never changes;
// For and the conversions are safe from any thread.
#ifndef VEVORE_PLATFORM_POSIX_CODEPAGE_TABLE_H
#define VEVORE_PLATFORM_POSIX_CODEPAGE_TABLE_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vevore::platform::posix {

class CodePageTable {
public:
    // The table of the selected code page (932, 936, 949, 950, 1252; the
    // first call builds it, with the selected code page's stepping); nullptr
    // for any other, or when iconv lacks it.
    static const CodePageTable* For(unsigned int codepage);

    // As platform::AnsiToUtf16 and platform::Utf16ToAnsi describe. Text is
    // taken a character of the library's stepping at a time
    // (base/codepage.h): a character that is none becomes "?" and the
    // conversion goes on at its next byte.
    std::u16string ToUtf16(std::string_view text) const;
    std::string FromUtf16(std::u16string_view text) const;

    // Builds from iconv's descriptors; use For.
    CodePageTable(unsigned int codepage, const char* iconvName);

private:
    friend class TableBuilder;

    bool built_ = false;
    std::array<bool, 256> leads_{};        // as the library steps (base/codepage.h)
    std::array<char16_t, 256> singles_{};  // by byte; kNoCharacter when none
    std::vector<char16_t> pairs_;          // by lead << 8 | trail; the same
    std::vector<std::uint16_t> toAnsi_;    // by unit: a byte, or lead << 8 | trail
};

}  // namespace vevore::platform::posix

#endif
