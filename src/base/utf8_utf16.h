// Conversion between UTF-8 text and UTF-16 units, with the decoder and
// encoder of utf8.h. What stands for a byte that starts no well-formed
// sequence, and for a lone surrogate, is the caller's choice: the code page
// conversion takes "?" both ways, the INI reader U+FFFD.
#ifndef VEVORE_BASE_UTF8_UTF16_H
#define VEVORE_BASE_UTF8_UTF16_H

#include <cstdint>
#include <string>
#include <string_view>

namespace vevore {

// Each byte that starts no well-formed sequence becomes the one unit
// invalid, and the conversion goes on at the next byte.
std::u16string Utf8ToUtf16(std::string_view text, char16_t invalid);

// A surrogate pair becomes its one scalar value; a lone surrogate becomes
// lone, a scalar value below U+10000.
std::string Utf16ToUtf8(std::u16string_view text, std::uint32_t lone);

}  // namespace vevore

#endif
