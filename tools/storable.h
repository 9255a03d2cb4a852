// Whether a section name, key name and value come back unchanged from a
// file of a given form, so that `vevore set` refuses what a save would drop
// or a later load would read differently (or as more than one entry).
#ifndef VEVORE_TOOLS_STORABLE_H
#define VEVORE_TOOLS_STORABLE_H

#include <optional>
#include <string>

#include "file_format.h"

namespace vevore_tool {

// The reason the entry cannot be stored as given, or nothing when it can.
// Both forms: every part non-empty (the writers leave out keys without a
// name or value). INI: the library's own rule of what an INI line can carry
// (formats/ini_line_rules.h: no line break, zero byte or lone lead byte at
// the end, no blank at either end of a name, no "=" in the key, a key that
// starts with neither "[" nor ";"), and no blank at either end of the value
// either (the reader trims it). XML: no line break or tab (the reader turns
// CR, LF and tab into blanks) and no lone lead byte at the end (a save
// refuses it). codepage is the code page the library runs in (the tool
// selects it at start), named in the messages.
std::optional<std::string> WhyNotStorable(FileFormat format, unsigned codepage,
                                          const std::string& section, const std::string& key,
                                          const std::string& value);

}  // namespace vevore_tool

#endif
