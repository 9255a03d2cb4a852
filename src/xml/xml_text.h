// Small text helpers shared by the XML engine: the white space set, trimming
// and whole-string replacement. All work on bytes of the library's code page.
#ifndef VEVORE_XML_XML_TEXT_H
#define VEVORE_XML_XML_TEXT_H

#include <string>
#include <string_view>

namespace vevore::xml {

// Blank, tab, line feed, vertical tab, form feed and carriage return.
inline bool IsWhitespace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// text without white space at either end. Inline: the scan trims every tag.
inline std::string_view Trim(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && IsWhitespace(text[begin])) ++begin;
    while (end > begin && IsWhitespace(text[end - 1])) --end;
    return text.substr(begin, end - begin);
}

// Replaces every occurrence of from (non-empty) by to, left to right over
// non-overlapping occurrences that start on a character boundary; text that
// a replacement produced is not searched again.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);

}  // namespace vevore::xml

#endif
