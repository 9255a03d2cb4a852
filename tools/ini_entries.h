// The entries of INI text as the library's own reader takes them, line by
// line: how many lines hold an entry, and which of them a load does not keep
// or reads otherwise than a reader of the file would guess.
#ifndef VEVORE_TOOLS_INI_ENTRIES_H
#define VEVORE_TOOLS_INI_ENTRIES_H

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vevore_tool {

// The lines that hold an entry ("=", not a header, not a comment), kept by a
// load or not. A load keeps fewer keys exactly when it drops some: before
// the first section, under an empty section name, or the earlier lines of a
// repeated key. bytes is the whole file, read in the library's selected
// code page, as the reader reads it.
std::size_t CountIniEntryLines(const std::string& bytes);

enum class IniSurprise {
    kBeforeFirstSection,  // an entry before the first header: a load ignores it
    kUnderEmptySection,   // an entry under "[]": a load ignores it
    kHidden,              // a key set again later in its section: this value is lost
    kHashKey,             // "#..." holding "=": a key, not a comment
    kNoHeaderBracket,     // "[..." without "]": no header, passed over
    kNoEquals,            // any other line without "=" (not "#..."): passed over
};

struct IniFinding {
    IniSurprise what;
    std::size_t line;        // 1-based, as an editor counts
    std::string key;         // the entry's key (code page text), when it has one
    std::string section;     // kHidden, kHashKey: its section as the file spells it
    std::size_t later_line;  // kHidden: the line whose value a load keeps
};

// The findings, in line order. Lines starting with "#" without "=" are not
// reported: a load passes over them, as a reader would expect of a comment.
std::vector<IniFinding> FindIniSurprises(std::string_view bytes);

}  // namespace vevore_tool

#endif
