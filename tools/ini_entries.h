// An upper bound on the entries an INI load can keep, counted from the text
// itself, so that the tool notices entries a load drops without a word
// (before the first header, under an empty header, or a key repeated in a
// section) before a rewrite loses them. This is no second reader: it only
// tells entry lines from the rest.
#ifndef VEVORE_TOOLS_INI_ENTRIES_H
#define VEVORE_TOOLS_INI_ENTRIES_H

#include <cstddef>
#include <string>

namespace vevore_tool {

// The lines of the INI text that, trimmed of blanks (space, tab, VT, FF, CR,
// LF, ^Z), are not empty, do not start with ";", are no header ("[" with a
// "]" in the line) and hold "=". bytes is the whole file: after FF FE (or
// FE FF) it is read as UTF-16 units, otherwise as bytes of the code page,
// where a lead byte takes the next byte (even a line end or "=") as its
// trail. The count can only be too high, never too low, where the load reads
// a line otherwise, which makes the tool refuse rather than lose data.
std::size_t CountIniEntryLines(const std::string& bytes, unsigned codepage);

}  // namespace vevore_tool

#endif
