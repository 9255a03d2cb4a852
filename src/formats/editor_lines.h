// Lines as a text editor counts them, for messages that point at a line:
// the lines of the profile check (vevore/profile_check.h) and of the INI
// reader's placing of lines (LocateIniLines).
//
// CR LF ends one line, and so does a lone CR or a lone LF, byte by byte
// (also a byte that is the trail of a double-byte character: an editor
// that shows the file's bytes breaks the line there).
#ifndef VEVORE_FORMATS_EDITOR_LINES_H
#define VEVORE_FORMATS_EDITOR_LINES_H

#include <cstddef>
#include <string_view>

namespace vevore {

// True when the byte at is the one that ends a line: an LF, or a CR that
// no LF follows. Counting these before a position gives its line less one.
inline bool EndsEditorLine(std::string_view text, std::size_t at) {
    const char c = text[at];
    return c == '\n' || (c == '\r' && (at + 1 >= text.size() || text[at + 1] != '\n'));
}

}  // namespace vevore

#endif
