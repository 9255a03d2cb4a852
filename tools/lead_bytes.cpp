/*
 * Finds character boundaries by stepping from the start of the text, because a byte's value alone
 * does not tell a lead byte from a trail.
 */
#include "lead_bytes.h"

namespace vevore_tool {

bool IsLeadByte(unsigned codepage, unsigned char c) {
    switch (codepage) {
        case 932:
            return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
        case 936:
        case 949:
        case 950:
            return c >= 0x81 && c <= 0xFE;
        default:
            return false;
    }
}

std::size_t CharLengthAt(unsigned codepage, const std::string& text, std::size_t at) {
    // The caller must pass a position inside the text.
    bool pair = IsLeadByte(codepage, static_cast<unsigned char>(text[at])) && at + 1 < text.size();
    return pair ? 2 : 1;
}

bool EndsInLoneLeadByte(unsigned codepage, const std::string& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t length = CharLengthAt(codepage, text, at);
        // In 932, the bytes 81 81 form one whole pair and give false; a third 81 stands alone and
        // gives true.
        if (at + length == text.size()) {
            return length == 1 && IsLeadByte(codepage, static_cast<unsigned char>(text[at]));
        }
        at += length;
    }
    return false;
}

}  // namespace vevore_tool
