// Lossless edits of an INI file's bytes: set one key, delete one key or one
// section, changing only the lines that must change. Every other byte stays
// as it was: comments, blank lines, spacing around "=", line ends, a byte
// order mark, lines the reader passes over. A host can so edit a file that
// people also edit by hand without losing their comments.
//
// Which lines hold a section or key is decided by the library's own INI
// reader, in the library's selected code page, so that LoadIni of the
// result sees exactly the edit and nothing else:
//   - sections and keys are matched case-insensitively, as FindSection and
//     FindKey match them; every block of a section named more than once
//     counts; entries before the first header or under an empty name belong
//     to no section;
//   - set replaces the value in the key's last line (the one LoadIni ends
//     with), or adds "key=value" after the last entry of the section's last
//     block, or appends "[section]" and "key=value" at the end of the file;
//   - delete of a key removes every line LoadIni takes for it, line end and
//     all;
//   - delete of a section removes each of its blocks: every line from its
//     header up to the next header, comments and lines without "=" included.
// New lines take the line end of the line they follow, else the file's most
// common one (CR LF when it has none), and a last line without a line end
// gets one first. A new entry line is laid out as the entry it follows
// (indent, blanks around "="); "key =" with an empty value gets " value".
//
// A load lists a section where its first entry stands, under that block's
// spelling. So the first key set under a header that had no entry yet puts
// the section there (SetKey on the loaded profile would add it last), and
// deleting every entry of a section's first block moves it to its next
// block; names, keys and values are exactly those of the edit either way.
//
// Text with a mark (UTF-8, UTF-16LE, UTF-16BE) is read as the library reads
// it, converted to the code page; a changed or new line is written back in
// the file's own encoding, and only the part of it that changes: the key
// text of a line whose value is replaced stays as its bytes were.
//
// Names and values must be ones an INI line can hold (WhyNotStorable of
// storable_entry.h for FileForm::kIni says so: no line break, no blank at
// either end, no "=" in the key, a key starting with neither "[" nor ";");
// an empty value is fine. The edit only places them.
//
// Failures are results (IniEditResult::outcome), never exceptions; only an
// allocation failure propagates as std::bad_alloc. Thread-safety: pure
// functions of their arguments and the process-wide code page, which must
// not change meanwhile.
#ifndef VEVORE_INI_EDIT_H
#define VEVORE_INI_EDIT_H

#include <string>
#include <string_view>
#include <vector>

#include "vevore/byte_splice.h"
#include "vevore/export.h"

namespace vevore {

enum class IniEditOutcome {
    kDone,
    kNoSection,       // delete: the file has no section of that name
    kNoKey,           // delete: the section has no key of that name
    kUnencodable,     // set: a name or value has a character the file's encoding lacks
    kEndsInLeadByte,  // set: the file ends in a lone lead byte, which a new line would pair with
    kOddUtf16,        // UTF-16 text of an odd number of bytes: where a line ends is unclear
};

struct IniEditResult {
    IniEditOutcome outcome = IniEditOutcome::kDone;
    std::vector<ByteSplice> splices;  // kDone: the changes, in file order, none overlapping
    std::string section_name;  // the section's name as first met in the file, when it has one
};

// The new file: bytes with the result's changes made. The result must come
// from an edit of these bytes.
VEVORE_API std::string ApplyIniEdit(std::string_view bytes, const IniEditResult& result);

// Sets section/key to value in the file's bytes.
VEVORE_API IniEditResult SetIniKey(std::string_view bytes, std::string_view section,
                                   std::string_view key, std::string_view value);

// Removes every line of the key in the section.
VEVORE_API IniEditResult DeleteIniKey(std::string_view bytes, std::string_view section,
                                      std::string_view key);

// Removes every block of the section.
VEVORE_API IniEditResult DeleteIniSection(std::string_view bytes, std::string_view section);

}  // namespace vevore

#endif
