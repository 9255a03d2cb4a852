// UTF-8, the one decoder and encoder of the library.
//
// A sequence is well-formed as the Unicode standard's table has it: no
// overlong form, no surrogate, nothing past U+10FFFF, nothing cut short. A
// byte that starts no such sequence is a unit of one byte for every caller;
// what it stands for is the caller's own affair (a character of its own in
// the code page routines, one "?" or one U+FFFD in the conversions).
#ifndef VEVORE_BASE_UTF8_H
#define VEVORE_BASE_UTF8_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace vevore {

// The most bytes that one scalar value takes.
constexpr std::size_t kMaxUtf8Length = 4;

constexpr bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length (1 to 4) of the well-formed sequence that starts at p, of which
// avail bytes (at least one) may be read; 0 when none starts there.
inline std::size_t Utf8SequenceLength(const unsigned char* p, std::size_t avail) {
    const unsigned char lead = p[0];
    if (lead < 0x80) return 1;
    if (lead < 0xC2 || lead > 0xF4) return 0;
    if (lead < 0xE0) return avail >= 2 && IsUtf8Continuation(p[1]) ? 2 : 0;
    if (avail < 3) return 0;
    // The second byte's range is what rules out overlongs, surrogates and
    // values past U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead == 0xE0) low = 0xA0;
    else if (lead == 0xED) high = 0x9F;
    else if (lead == 0xF0) low = 0x90;
    else if (lead == 0xF4) high = 0x8F;
    if (p[1] < low || p[1] > high) return 0;
    if (!IsUtf8Continuation(p[2])) return 0;
    if (lead < 0xF0) return 3;
    return avail >= 4 && IsUtf8Continuation(p[3]) ? 4 : 0;
}

// The scalar value of the well-formed sequence of length bytes at p.
inline std::uint32_t DecodeUtf8Sequence(const unsigned char* p, std::size_t length) {
    switch (length) {
        case 1: return p[0];
        case 2: return (p[0] & 0x1Fu) << 6 | (p[1] & 0x3Fu);
        case 3: return (p[0] & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        default:
            return (p[0] & 0x07u) << 18 | (p[1] & 0x3Fu) << 12 | (p[2] & 0x3Fu) << 6 |
                   (p[3] & 0x3Fu);
    }
}

// Writes the UTF-8 form of a scalar value (below 0x110000, no surrogate) at
// out, which has room for kMaxUtf8Length bytes; returns the end.
inline char* EncodeUtf8(std::uint32_t code, char* out) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
        return out;
    }
    if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | code >> 6);
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | code >> 12);
        *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | code >> 18);
        *out++ = static_cast<char>(0x80 | (code >> 12 & 0x3F));
        *out++ = static_cast<char>(0x80 | (code >> 6 & 0x3F));
    }
    *out++ = static_cast<char>(0x80 | (code & 0x3F));
    return out;
}

// Appends the UTF-8 form of a scalar value (as EncodeUtf8) to out.
inline void AppendUtf8(std::string* out, std::uint32_t code) {
    char bytes[kMaxUtf8Length];
    out->append(bytes, static_cast<std::size_t>(EncodeUtf8(code, bytes) - bytes));
}

}  // namespace vevore

#endif
