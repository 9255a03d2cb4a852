// The library's INI reader: one pass over INI text in memory, in the rules
// by which the Windows INI services read a file, without length limits.
//
// What the reader recognises (see ReadIni for the whole rule set):
//   [name]      a header; the name runs to the last "]" of the line, trimmed
//   ; text      a comment line
//   key=value   an entry: key before the first "=", value after it
// Lines are separated by any run of CR and LF; every line is trimmed of
// blanks (space, tab, VT, FF, CR, LF, ^Z); a zero byte ends the name, key or
// value in which it stands. Character boundaries follow the library's ANSI
// code page, so a trail byte is never taken for a delimiter.
//
// Thread-safety: none of its own; reads the process-wide code page.
#ifndef VEVORE_PERSIST_INI_READER_H
#define VEVORE_PERSIST_INI_READER_H

#include <string>
#include <string_view>

namespace vevore {

// Receives an INI text's sections and entries in text order. The views
// point into the reader's text (the bytes, or their conversion) and stay
// valid until OnEnd returns; none of them holds a zero byte.
class IniVisitor {
public:
    virtual ~IniVisitor() = default;
    // A header with a non-empty name: the entries that follow belong to it,
    // until the next header.
    virtual void OnSection(std::string_view name) = 0;
    // An entry holding "=" in the current section. Entries before the first
    // header, in a section whose name is empty, and lines without "=" are
    // not passed on.
    virtual void OnEntry(std::string_view key, std::string_view value) = 0;
    // The text is done; the views passed so far go out of scope after it.
    virtual void OnEnd() {}
};

// Reads INI text (a file's bytes, or a host's text). A leading EF BB BF,
// FF FE or FE FF marks UTF-8, UTF-16LE or UTF-16BE: the mark is dropped and
// the text converted to the ANSI code page first. Any other text is taken
// byte for byte as ANSI text.
void ReadIni(std::string_view bytes, IniVisitor& visitor);

// The text that ReadIni parses: without a mark, the bytes themselves (then
// *converted stays empty and the result views bytes); with one, the text
// converted into *converted, which the result views.
std::string_view DecodeIniText(std::string_view bytes, std::string* converted);

}  // namespace vevore

#endif
