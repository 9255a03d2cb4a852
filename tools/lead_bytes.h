// Character boundaries in the double-byte code pages (932, 936, 949, 950),
// as the library steps through text: a lead byte takes the next byte as its
// trail, whatever that byte is. Other code pages have no lead bytes.
#ifndef VEVORE_TOOLS_LEAD_BYTES_H
#define VEVORE_TOOLS_LEAD_BYTES_H

#include <cstddef>
#include <string>

namespace vevore_tool {

// True when c starts a two-byte character in the code page.
bool IsLeadByte(unsigned codepage, unsigned char c);

// The length in bytes of the character at text[at] (1 or 2; 1 for a lead
// byte that ends the text).
std::size_t CharLengthAt(unsigned codepage, const std::string& text, std::size_t at);

// True when the last character of text is a lead byte without its trail: the
// byte that follows it in a file would be taken as the trail.
bool EndsInLoneLeadByte(unsigned codepage, const std::string& text);

}  // namespace vevore_tool

#endif
