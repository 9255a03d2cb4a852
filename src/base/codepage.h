// The library's ANSI code page and the multibyte routines every subsystem
// uses for it: character stepping, case-insensitive comparison, character and
// substring search, counted copy.
//
// One process-wide code page, selected by VevOre_SetCodePage (default 65001,
// UTF-8). In the double-byte code pages (932, 936, 949, 950) a lead byte and
// the byte after it are one character whatever that byte is; a lead byte at
// the very end stands alone. In UTF-8 a byte that does not start a valid
// sequence is one character of its own.
//
// Thread-safety: reading the code page is safe from any thread; selecting it
// while other threads use the library is not.
#ifndef VEVORE_BASE_CODEPAGE_H
#define VEVORE_BASE_CODEPAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vevore {

// The selected code page's Windows number.
unsigned int CurrentCodePage();

// Selects a code page; false, changing nothing, when it is not supported.
bool SelectCodePage(unsigned int codepage);

// True for the double-byte code pages 932, 936, 949 and 950.
bool IsDoubleByteCodePage();

// Length in bytes (1 to 4) of the character that starts at text[pos], never
// reaching past text's end. pos must be below text.size().
std::size_t CharLength(std::string_view text, std::size_t pos);

// Case-insensitive comparison by characters of the code page: ASCII letters
// always; Unicode simple case mapping in 65001 and 1252 (each character
// folded to its simple lowercase, so "\xE2\x84\xAA", KELVIN SIGN, equals
// "k"); a double-byte character compares as one unit and its trail byte is
// never folded. A byte that is no character compares as itself. ASCII names
// are compared eight bytes at a time: about as fast as strcasecmp.
bool EqualsNoCase(std::string_view a, std::string_view b);

// A canonical folded form: FoldCase(a) == FoldCase(b) exactly when
// EqualsNoCase(a, b). For hash indexes that must agree with the comparison.
std::string FoldCase(std::string_view text);

// First position at or after from where c is a whole character (never a
// trail byte, nor the first byte of a longer character); npos when there is
// none. from must be a character boundary (0, or a position found before).
std::size_t FindChar(std::string_view text, char c, std::size_t from = 0);

// First occurrence of needle that starts on a character boundary, compared
// by exact bytes, at or after from (itself a boundary); npos when there is
// none. An empty needle is found at from, npos when from is past the end.
std::size_t FindSubstring(std::string_view text, std::string_view needle,
                          std::size_t from = 0);

// True when text ends in a lead byte of a double-byte code page that stands
// alone (no byte follows to pair with). Written out, such a byte would take
// the next byte of the file as its trail, so the writers refuse such text.
bool EndsInLoneLeadByte(std::string_view text);

// Copies at most count bytes of source into dest (a buffer of at least
// count + 1 bytes), never cutting a character, and terminates it. Returns
// the number of bytes copied.
std::size_t CopyCounted(char* dest, std::string_view source, std::size_t count);

}  // namespace vevore

#endif
