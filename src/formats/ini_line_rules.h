// What an INI line as SaveIni writes it can carry: the one rule by which
// SaveIni refuses a profile and the vevore tool refuses an entry, taken from
// the reader's rules (ini_reader.h) so that whatever is written comes back
// as the same section, key and value.
//
// SaveIni writes "[section]" and "key=value" lines ending in CR LF. Read
// back, every line is trimmed of blanks; a line that starts with "[" and
// holds a "]" is a header, one that starts with ";" a comment; the key runs
// to the first "=" and loses its trailing blanks; a zero byte ends a name or
// value; a line break ends the line; in a double-byte code page a lead byte
// takes the next byte (the "]", the "=", the line end) as its trail. So:
//   - no part may hold CR, LF or a zero byte, nor end in a lone lead byte;
//   - a section name must not start or end with a blank (a "]" inside it
//     is fine: the name runs to the last "]" of the line);
//   - a key must not start or end with a blank, start with "[" or ";", or
//     hold "=".
// Bytes are looked at one by one: CR, LF, zero, "=" and the blanks are no
// trail byte of any character of a double-byte code page (and "[" or ";"
// count only as a key's first byte, which is never a trail), so the rules
// give up no valid text, and they hold for the ANSI and the UTF-16 form
// alike (the conversion turns a lead byte before such a byte into "?" and
// keeps the byte, and "?" is none of them).
//
// A UTF-16 file asks one thing more, of the line as a whole: the conversion
// steps by characters of its own (runtime/utf16_round_trip.h), so a byte that
// the library takes as a trail can be, to the conversion, a lead byte left
// alone at the end of its part, which then takes the delimiter after the
// part as its trail ("]" is a trail byte in every double-byte code page),
// and a character spelled twice can start inside what the library takes
// for one. IniHeaderComesBackFromUtf16 and IniEntryComesBackFromUtf16 judge
// the line as the conversion takes it.
//
// What every INI reader does and is documented stays allowed: blanks at
// either end of a value are trimmed, and bytes that are no character of the
// code page become "?" in a UTF-16 file. Empty keys and values are no
// problem of a line: SaveIni leaves such keys out. Nor is an empty section
// name: "[]" starts a section that the reader drops with its entries, as
// the XML reader drops a section without a name, and the saves count such a
// section, like a key without a name, among what they leave out.
//
// Thread-safety: reads the process-wide code page only (and builds the
// code page's conversion table once, utf16_round_trip.h).
#ifndef VEVORE_FORMATS_INI_LINE_RULES_H
#define VEVORE_FORMATS_INI_LINE_RULES_H

#include <optional>
#include <string_view>

namespace vevore {

enum class IniPart { kSectionName, kKeyName, kValue };

enum class IniFault {
    kLineBreak,         // CR or LF: the line would end there
    kZeroByte,          // the part would end there
    kLoneLeadByte,      // it would take the next byte of the line as its trail
    kEdgeBlank,         // a blank at either end of a name would be trimmed
    kEquals,            // a key: the key would end at it
    kHeaderOrComment,   // a key starting with "[" or ";"
};

struct IniLineProblem {
    IniPart part;
    IniFault fault;
};

// The first problem of the section name, then of the key name, then of the
// value, each part's in the order of IniFault; nothing when the lines
// "[section]" and "key=value" read back as exactly this section, key and
// value (the value less blanks at its ends). The key and the value are
// meant to be non-empty: SaveIni leaves out keys that are not.
std::optional<IniLineProblem> WhyIniCannotHold(std::string_view section, std::string_view key,
                                               std::string_view value);

// The key and value half alone: nothing when the entry line holds them.
std::optional<IniLineProblem> WhyIniEntryCannotHold(std::string_view key, std::string_view value);

// True when the header line, and the entry line, hold what they are given:
// WhyIniCannotHold's answer in two halves, by the same checks, for the
// save's loop over every key: without the answer to build, the check stays
// in registers.
bool IniHeaderCanHold(std::string_view section);
bool IniEntryCanHold(std::string_view key, std::string_view value);

// For a line the rules above allow, true when it also comes back from a
// UTF-16 file: the header line "[section]", and the entry line "key=value",
// converted whole as SaveIni writes them, read back as the same section,
// key and value, every byte that is no character of the code page read as
// "?".
bool IniHeaderComesBackFromUtf16(std::string_view section);
bool IniEntryComesBackFromUtf16(std::string_view key, std::string_view value);

}  // namespace vevore

#endif
