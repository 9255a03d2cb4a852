// The non-template parts of the XML scan: blanking line breaks, tag
// classification and the collected text.
#include "xml/xml_scan.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vevore::xml {

namespace {

// Multiplying this by a byte value copies the byte into all eight lanes, without carries: times
// 0x3C it gives 0x3C3C3C3C3C3C3C3C.
constexpr std::uint64_t kOnes = 0x0101010101010101ULL;

// High bit of every byte of word that is zero, and of no other byte.
inline std::uint64_t ZeroBytes(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    // Adding 0x7F to a byte's low seven bits sets its high bit if any of them is set, and the sum
    // is at most 0xFE, so nothing carries into the next byte. OR-ing word covers bytes from 0x80
    // up, so only 0x00 ends as 0x80 after the inversion. The blanking mask relies on this being
    // exact for each byte.
    return ~(((word & kLow7) + kLow7) | word | kLow7);
}

// High bit of every byte of word that equals c.
inline std::uint64_t BytesEqual(std::uint64_t word, char c) {
    // XOR turns exactly the bytes equal to c into zero.
    return ZeroBytes(word ^ (kOnes * static_cast<unsigned char>(c)));
}

}  // namespace

void BlankLineBreaksAndTabsByWords(char* at, std::size_t left) {
    for (; left >= 8; left -= 8, at += 8) {
        std::uint64_t word;
        // memcpy allows any alignment of at. Byte order is irrelevant, since the word is stored
        // back the same way.
        std::memcpy(&word, at, 8);
        const std::uint64_t found = BytesEqual(word, '\t') | BytesEqual(word, '\n') | BytesEqual(word, '\r');
        if (found == 0) continue;
        // Widens each 0x80 flag to a full 0xFF byte: found 0x8000 becomes 0x0100, then 0xFF00.
        const std::uint64_t mask = (found >> 7) * 0xFF;
        word = (word & ~mask) | ((kOnes * ' ') & mask);
        std::memcpy(at, &word, 8);
    }
    for (; left > 0; --left, ++at) {
        if (*at == '\n' || *at == '\r' || *at == '\t') *at = ' ';
    }
}

std::size_t NextDelimiterByWords(std::string_view text, std::size_t from) {
    const char* data = text.data();
    const std::size_t size = text.size();
    // When from is at or past the end, both loops are skipped and size comes back; the scan
    // depends on this after a delimiter in the last byte.
    for (; from + 8 <= size; from += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + from, 8);
        // Only says that the word holds a delimiter; the byte loop below then finds the first one,
        // whatever the machine's byte order.
        if ((BytesEqual(word, '<') | BytesEqual(word, '>')) != 0) break;
    }
    for (; from < size; ++from) {
        if (data[from] == '<' || data[from] == '>') return from;
    }
    return size;
}

// Sixteen bytes at a time where the target has SSE2 (always on x86-64; on
// 32-bit x86 only when the compiler is told so), else eight: a byte-wise
// loop costs more than the rest of the parse.
#ifdef __SSE2__

void BlankLineBreaksAndTabs(char* at, std::size_t left) {
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lineFeed = _mm_set1_epi8('\n');
    const __m128i carriageReturn = _mm_set1_epi8('\r');
    const __m128i blank = _mm_set1_epi8(' ');
    for (; left >= 16; left -= 16, at += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i found = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, tab), _mm_cmpeq_epi8(block, lineFeed)),
            _mm_cmpeq_epi8(block, carriageReturn));
        if (_mm_movemask_epi8(found) == 0) continue;
        // found is 0xFF in matching bytes and 0 elsewhere, so this keeps the other bytes and puts
        // blanks in the matches.
        const __m128i blanked = _mm_or_si128(_mm_andnot_si128(found, block), _mm_and_si128(found, blank));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), blanked);
    }
    BlankLineBreaksAndTabsByWords(at, left);
}

std::size_t NextDelimiter(std::string_view text, std::size_t from) {
    const char* data = text.data();
    const std::size_t size = text.size();
    const __m128i less = _mm_set1_epi8('<');
    const __m128i greater = _mm_set1_epi8('>');
    for (; from + 16 <= size; from += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        const int found =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, less), _mm_cmpeq_epi8(block, greater)));
        // Bit i of found stands for byte i, so the lowest set bit is the earliest delimiter: hits
        // at bytes 5 and 9 give 0x220 and an offset of 5. The builtin is undefined for zero, hence
        // the test first.
        if (found != 0) return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)));
    }
    return NextDelimiterByWords(text, from);
}

#else

void BlankLineBreaksAndTabs(char* text, std::size_t size) { BlankLineBreaksAndTabsByWords(text, size); }

std::size_t NextDelimiter(std::string_view text, std::size_t from) {
    return NextDelimiterByWords(text, from);
}

#endif

void BlankLineBreaksAndTabs(std::string& text) { BlankLineBreaksAndTabs(text.data(), text.size()); }

std::string CopyBlanked(std::string_view text) {
    constexpr std::size_t kPiece = 64 * 1024;
    std::string copy;
    copy.reserve(text.size());
    for (std::size_t done = 0; done < text.size(); done += kPiece) {
        // The last piece may be shorter: 150000 bytes go as 65536, 65536 and 18928.
        const std::size_t piece = text.size() - done < kPiece ? text.size() - done : kPiece;
        copy.append(text.data() + done, piece);
        BlankLineBreaksAndTabs(copy.data() + done, piece);
    }
    return copy;
}

TagClass ClassifyTag(std::string_view tag, std::string& content) {
    content.clear();
    if (tag.empty()) return kSkipped;
    TagClass tagClass = kStartTag;
    char previous = '\0';
    for (const char c : tag) {
        // This applies after an inner "<" too. content may then hold bytes already collected, so
        // callers must check for kSkipped before using it.
        if (previous == '<' && (c == '!' || c == '?')) return kSkipped;
        if (previous == '<' && c == '/') {
            tagClass = kEndTag;
        } else if (previous == '/' && c == '>') {
            tagClass = kEmptyElementTag;
            // The "/" was added to content one step earlier, before the ">" showed its meaning:
            // "<a/>" collects "a/" and ends as "a".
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
    if (body.empty()) {
        content = body;
        return kStartTag;
    }
    // content is left untouched here.
    if (body.front() == '!' || body.front() == '?') return kSkipped;
    const bool endsEmpty = body.back() == '/';
    if (body.front() == '/') {
        // "</>": the "/" after "<" is never added, so "/>" removes nothing.
        if (body.size() == 1) {
            content = std::string_view();
            return kEmptyElementTag;
        }
        // A closing "/" outweighs the leading one: body "/a/" gives "a" as an empty-element tag,
        // while "/a" gives "a" as an end tag.
        content = body.substr(1, body.size() - 1 - (endsEmpty ? 1 : 0));
        return endsEmpty ? kEmptyElementTag : kEndTag;
    }
    content = body.substr(0, body.size() - (endsEmpty ? 1 : 0));
    return endsEmpty ? kEmptyElementTag : kStartTag;
}

std::string_view CollectedText(std::string_view source, std::size_t begin, std::size_t end,
                               bool hasStrayGreater, std::string& scratch) {
    std::string_view text = source.substr(begin, end - begin);
    // The result may point into scratch, so it is valid only until scratch next changes. Blanks
    // around a dropped ">" both stay: "a > b" becomes "a", two blanks, "b".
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
