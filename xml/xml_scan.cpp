// The non-template parts of the XML scan: blanking line breaks, tag
// classification and the collected text.
#include "xml/xml_scan.h"

#include <cstdint>

namespace vevore::xml {

namespace {

// High bit of every byte of word that is zero, and of no other byte.
inline std::uint64_t ZeroBytes(std::uint64_t word) {
    // Adding 0x7F to the low seven bits sets a byte's high bit unless those bits are all zero, and
    // the sum is at most 0xFE, so nothing carries into the next byte. OR-ing in word catches bytes
    // such as 0x80, whose low bits are zero. A byte 0x00 ends as 0x80, a byte 0x01 as 0x00.
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}

}  // namespace

// Eight bytes at a time: a byte-wise loop costs more than the rest of the
// parse.
void BlankLineBreaksAndTabs(std::string& text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    char* at = text.data();
    std::size_t left = text.size();
    for (; left >= 8; left -= 8, at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, 8);
        const std::uint64_t found = ZeroBytes(word ^ (kOnes * '\t')) |
                                    ZeroBytes(word ^ (kOnes * '\n')) |
                                    ZeroBytes(word ^ (kOnes * '\r'));
        if (found == 0) continue;
        const std::uint64_t mask = (found >> 7) * 0xFF;
        word = (word & ~mask) | ((kOnes * ' ') & mask);
        std::memcpy(at, &word, 8);
    }
    for (; left > 0; --left, ++at) {
        if (*at == '\n' || *at == '\r' || *at == '\t') *at = ' ';
    }
}

TagClass ClassifyTag(std::string_view tag, std::string& content) {
    content.clear();
    if (tag.empty()) return kSkipped;
    TagClass tagClass = kStartTag;
    char previous = '\0';
    for (const char c : tag) {
        // This applies after any "<" in the tag, not just the first, so content may already hold
        // bytes when the tag is skipped.
        if (previous == '<' && (c == '!' || c == '?')) return kSkipped;
        if (previous == '<' && c == '/') {
            tagClass = kEndTag;
        } else if (previous == '/' && c == '>') {
            tagClass = kEmptyElementTag;
            // The "/" was added one step earlier and is taken off again: "<br/>" leaves "br". In
            // "</>" it was never added, and pop_back on an empty string is undefined.
            if (!content.empty()) content.pop_back();
        } else if (c != '<' && c != '>') {
            content += c;
        }
        previous = c;
    }
    return tagClass;
}

// Without a further "<" in the body, the previous-byte rules can only fire
// at the body's first and last byte.
TagClass ClassifySimpleTag(std::string_view body, std::string_view& content) {
    // The tag "<>" counts as a start tag without a name; front() and back() below need at least
    // one byte.
    if (body.empty()) {
        content = body;
        return kStartTag;
    }
    if (body.front() == '!' || body.front() == '?') return kSkipped;
    const bool endsEmpty = body.back() == '/';
    if (body.front() == '/') {
        // "</>": the "/" after "<" is never added, so "/>" removes nothing.
        if (body.size() == 1) {
            content = std::string_view();
            return kEmptyElementTag;
        }
        // Drops the leading "/" and, if present, the trailing one: the body "/a/" gives substr(1,
        // 1), which is "a".
        content = body.substr(1, body.size() - 1 - (endsEmpty ? 1 : 0));
        return endsEmpty ? kEmptyElementTag : kEndTag;
    }
    content = body.substr(0, body.size() - (endsEmpty ? 1 : 0));
    return endsEmpty ? kEmptyElementTag : kStartTag;
}

std::string_view CollectedText(std::string_view source, std::size_t begin, std::size_t end,
                               bool hasStrayGreater, std::string& scratch) {
    std::string_view text = source.substr(begin, end - begin);
    // Trimming comes after the removal, so blanks next to a dropped ">" go too: " > x" becomes
    // "x". The view returned here points into scratch and must be used before scratch changes
    // again.
    if (hasStrayGreater) {
        scratch.clear();
        for (char c : text) {
            if (c != '>') scratch += c;
        }
        text = scratch;
    }
    return Trim(text);
}

}  // namespace vevore::xml
