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
#ifndef VEVORE_FORMATS_INI_READER_H
#define VEVORE_FORMATS_INI_READER_H

#include <cstddef>
#include <string>
#include <string_view>

namespace vevore {

// The blanks by which the reader trims lines, names, keys and values.
inline bool IsIniBlank(char c) {
    switch (c) {
        case ' ': case '\t': case '\v': case '\f': case '\r': case '\n': case '\x1a':
            return true;
        default:
            return false;
    }
}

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
    // The text is done (or, for IniPieceReader, the piece); the views
    // passed so far go out of scope after it.
    virtual void OnEnd() {}
};

// Reads INI text (a file's bytes, or a host's text). A leading EF BB BF,
// FF FE or FE FF marks UTF-8, UTF-16LE or UTF-16BE: the mark is dropped and
// the text converted to the ANSI code page first. Any other text is taken
// byte for byte as ANSI text.
void ReadIni(std::string_view bytes, IniVisitor& visitor);

// Reads a text handed over in pieces exactly as ReadIni reads the pieces
// joined, without holding the whole. Only for text without a mark, in a
// code page where every ASCII byte is a character of its own (where a line
// break is always one): see CanRead. Each piece but the last must end just
// after a line break, or with blanks after one.
class IniPieceReader {
public:
    explicit IniPieceReader(IniVisitor& visitor) : visitor_(visitor) {}

    // Whether a text that starts with start (its first three bytes or
    // more, or the whole text) can be read in pieces under the current
    // code page.
    static bool CanRead(std::string_view start);

    // Reads one piece; calls the visitor's OnEnd after it, when the views
    // into the piece go out of scope.
    void Read(std::string_view piece);

private:
    IniVisitor& visitor_;
    bool inNamedSection_ = false;  // the section the last piece ended in has a name
};

// How the reader takes a line of text.
enum class IniLineKind {
    kHeader,        // "[name]"; an empty name starts a block that LoadIni ignores
    kEntry,         // holds "=", in a section with a name: LoadIni stores it
    kIgnoredEntry,  // holds "=", before the first header or under an empty name
    kNoEquals,      // any other line: passed over
    kComment,       // starts with ";"
};

// Where a non-empty line stands in the text, as offsets into it. A line is
// what the reader takes for one: in a double-byte code page a lead byte
// takes the next byte even when that is CR or LF, so a line can span
// several lines of an editor.
struct IniLine {
    IniLineKind kind = IniLineKind::kNoEquals;
    std::size_t number = 0;     // 1-based; CR LF, a lone CR and a lone LF each end a line
    std::size_t begin = 0;      // the line's first byte, its leading blanks included
    std::size_t textBegin = 0;  // the line trimmed of blanks: [textBegin, textEnd)
    std::size_t textEnd = 0;
    std::size_t nameBegin = 0;  // a header's name or an entry's key, trimmed, before
    std::size_t nameEnd = 0;    // any cut at a zero byte; empty for other lines
    std::size_t valueBegin = 0; // an entry's value: [valueBegin, textEnd); else textEnd
    std::size_t breakBegin = 0; // the line break that ends it, or the text's end
    std::size_t end = 0;        // just after that break (CR LF, CR or LF)
    std::string_view name;      // the header's name or the entry's key, as a visitor gets it
    std::string_view value;     // the entry's value, as a visitor gets it
};

// Receives every non-empty line of a text, in text order.
class IniLineVisitor {
public:
    virtual ~IniLineVisitor() = default;
    virtual void OnLine(const IniLine& line) = 0;
};

// Reads text as ReadIni reads it (the text, not the file's bytes: pass
// DecodeIniText's result) and reports every line that is not empty after
// trimming. The headers and entries it reports are exactly those ReadIni
// passes on, with the same views. Slower than ReadIni, which a load uses;
// the lossless editor (vevore/ini_edit.h) and the INI side of the profile
// check (vevore/profile_check.h) place lines with it.
void LocateIniLines(std::string_view text, IniLineVisitor& visitor);

// The text that ReadIni parses: without a mark, the bytes themselves (then
// *converted stays empty and the result views bytes); with one, the text
// converted into *converted, which the result views.
std::string_view DecodeIniText(std::string_view bytes, std::string* converted);

}  // namespace vevore

#endif
