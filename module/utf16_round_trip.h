// Whether text of the ANSI code page comes back byte for byte from a UTF-16
// file: converted to UTF-16 when saved, and back when loaded.
//
// Most characters do. Some do not, because the code page has two byte
// sequences for one character (932 has NEC and IBM copies of several
// symbols, 950 a few duplicates), and the way back always picks the same
// one. Bytes that are no character of the code page are a different case:
// they become "?" in a UTF-16 file, which the library documents, so they
// count as coming back here.
//
// Thread-safety: safe from any thread. The first call for a code page
// builds its table (a few milliseconds, once per process).
#ifndef VEVORE_MODULE_UTF16_ROUND_TRIP_H
#define VEVORE_MODULE_UTF16_ROUND_TRIP_H

#include <string_view>

namespace vevore {

// True when every character of text, in the selected code page, converts to
// UTF-16 and back to the same bytes, or is no character of the code page.
bool ComesBackFromUtf16(std::string_view text);

}  // namespace vevore

#endif
