// Whether a section name, key name and value come back unchanged from a
// file of a given form: what a host checks before it stores an entry that a
// save would leave out or a later load would read differently (or as more
// than one entry). The INI rules are the ones by which SaveIni refuses a
// profile, with one more: a value must not start or end with a blank, which
// every INI reader trims.
//
// Thread-safety: a pure function of its arguments and the process-wide code
// page, which must not change meanwhile.
#ifndef VEVORE_STORABLE_ENTRY_H
#define VEVORE_STORABLE_ENTRY_H

#include <optional>
#include <string_view>

#include "vevore/export.h"

namespace vevore {

// The two forms of a profile file.
enum class FileForm { kXmlProfile, kIni };

enum class EntryPart { kSectionName, kKeyName, kValue };

enum class EntryFault {
    kEmpty,            // the writers leave out keys without a name or value
    kLineBreak,        // CR or LF: an INI line would end there; XML reads it back as a blank
    kZeroByte,         // the part would end there
    kLoneLeadByte,     // a lead byte at the end, without its trail: it would take the next
                       // byte of the file (a save refuses it)
    kTab,              // XML: read back as a blank
    kEdgeBlank,        // INI: a blank at either end, which the reader trims
    kEquals,           // INI, a key: the key would end at it
    kHeaderOrComment,  // INI, a key starting with "[" or ";"
};

struct EntryProblem {
    EntryPart part;
    EntryFault fault;
};

// The first reason why the entry cannot be stored as given, or nothing when
// it can. Both forms: every part non-empty. INI: no line break, zero byte or
// lone lead byte at the end of any part; no blank at either end of any part;
// no "=" in the key, and a key that starts with neither "[" nor ";". XML
// profile: no line break, zero byte, lone lead byte at the end or tab in any
// part. An empty part is told first (section name, key name, value); then
// each part in that order, its faults in the order of EntryFault. What the
// encoding of a file adds (bytes a UTF-16 file cannot give
// back, a trail "<" or ">" in an ANSI file of a double-byte code page) a
// save judges itself, and refuses.
VEVORE_API std::optional<EntryProblem> WhyNotStorable(FileForm form, std::string_view section,
                                                      std::string_view key,
                                                      std::string_view value);

}  // namespace vevore

#endif
