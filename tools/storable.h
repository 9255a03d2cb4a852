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
// name or value), no line break, and no lone lead byte of the code page at
// the end (it would pair with the byte written after it). XML: no tab either
// (the reader turns CR, LF and tab into blanks). INI: no blank at either end
// of a part (lines, names and values are trimmed), no "=" in the key, and a
// key that starts with neither "[" nor ";" (it would read as a header or a
// comment).
std::optional<std::string> WhyNotStorable(FileFormat format, unsigned codepage,
                                          const std::string& section, const std::string& key,
                                          const std::string& value);

}  // namespace vevore_tool

#endif
