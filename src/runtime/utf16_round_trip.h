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
// The conversion steps through text by characters as it finds them, which
// is not always the library's stepping (base/codepage.h): a lead byte
// that makes no character with the byte after it becomes "?" alone, and
// that byte starts the next character. So a text cannot be judged apart
// from what is written after it: a lead byte that the conversion reaches
// last in a name takes the delimiter after the name as its trail when the
// two make a character (in 950 "[S" 81 81 "]" loses its "]"), and a
// character spelled twice can start on what the library takes for a trail
// byte. A save judges each line whole, as the pieces it is written from.
//
// Thread-safety: safe from any thread. The first call for a code page
// builds its table (a few milliseconds, once per process).
#ifndef VEVORE_RUNTIME_UTF16_ROUND_TRIP_H
#define VEVORE_RUNTIME_UTF16_ROUND_TRIP_H

#include <initializer_list>
#include <string_view>

namespace vevore {

// True when the line made of the pieces, in order, converted to UTF-16 as
// one text and back, gives each piece back in its place: no character of
// the conversion spans the end of a piece, and each converts back to the
// same bytes or is no character of the code page (and so reads back as
// "?"). The conversion goes on past the last piece at a character of its
// own, as it does after a line break.
bool ComesBackFromUtf16(std::initializer_list<std::string_view> line);

// The same for a text converted alone.
bool ComesBackFromUtf16(std::string_view text);

}  // namespace vevore

#endif
