// Save's quick test for a name or value that goes into the file as it is.
//
// A text is plain when every byte is ASCII but the zero byte and the four
// characters the escaping replaces (& < > "). The escaping copies such a
// text unchanged in every encoding and code page: ASCII is no lead byte of
// a double-byte code page (those are 0x81 and up) and comes back from
// UTF-16 unchanged. A text that is not plain is not therefore wrong: the
// caller escapes it by the full rules.
//
// The test has two forms: SSE2 compares of sixteen bytes at a time where
// the compiler targets them, and a byte loop elsewhere (the 32-bit Windows
// build); tests hold them to each other.
//
// Thread-safety: pure functions.
#ifndef VEVORE_FORMATS_XML_PLAIN_TEXT_H
#define VEVORE_FORMATS_XML_PLAIN_TEXT_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vevore {

namespace xml_plain_text {

constexpr std::array<bool, 256> MakePlainBytes() {
    std::array<bool, 256> table{};
    for (int b = 1; b < 0x80; ++b) table[b] = b != '&' && b != '<' && b != '>' && b != '"';
    return table;
}
constexpr std::array<bool, 256> kPlainBytes = MakePlainBytes();

}  // namespace xml_plain_text

// The byte loop: true when every byte of text is plain.
inline bool IsPlainXmlTextByteByByte(std::string_view text) {
    for (char c : text) {
        if (!xml_plain_text::kPlainBytes[static_cast<unsigned char>(c)]) return false;
    }
    return true;
}

#if defined(__SSE2__)

// True when every byte of text is plain. Reads the string's storage in
// whole sixteen-byte pieces where it has them (its capacity and the
// terminator's place), so that a short text is one compare.
inline bool IsPlainXmlText(const std::string& text) {
    const char* at = text.data();
    std::size_t left = text.size();
    std::size_t readable = text.capacity() + 1;
    for (; left > 0; at += 16, left -= 16, readable -= 16) {
        if (readable < 16) return IsPlainXmlTextByteByByte(std::string_view(at, left));
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // As signed bytes, the zero byte and those from 0x80 up are below 1.
        __m128i faults = _mm_cmplt_epi8(bytes, _mm_set1_epi8(1));
        faults = _mm_or_si128(faults, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('&')));
        faults = _mm_or_si128(faults, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')));
        faults = _mm_or_si128(faults, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')));
        faults = _mm_or_si128(faults, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
        auto marks = static_cast<std::uint32_t>(_mm_movemask_epi8(faults));
        if (left < 16) marks &= (std::uint32_t{1} << left) - 1;
        if (marks != 0) return false;
        if (left <= 16) return true;
    }
    return true;
}

#else

inline bool IsPlainXmlText(const std::string& text) { return IsPlainXmlTextByteByByte(text); }

#endif

}  // namespace vevore

#endif
