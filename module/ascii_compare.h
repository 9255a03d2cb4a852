// The ASCII case-insensitive comparison, eight bytes at a time, inline for
// the lookup loops.
//
// An ASCII byte is a character of its own in every code page the library
// knows (UTF-8 and the double-byte pages alike: lead bytes are all >= 0x81),
// and ASCII letters fold alike in all of them. So a verdict reached on ASCII
// bytes holds whatever the code page; anything else is left to EqualsNoCase.
#ifndef VEVORE_MODULE_ASCII_COMPARE_H
#define VEVORE_MODULE_ASCII_COMPARE_H

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vevore::ascii {

enum class Verdict { kEqual, kDifferent, kUndecided };

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kCaseBits = 0x2020202020202020ull;

inline std::uint64_t Load8(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Given eight ASCII bytes x (no high bit set, so no addition carries from
// one byte into the next) and the case bits in which another word differs
// from it: true when every such byte is a letter.
inline bool CaseBitsAreOnLetters(std::uint64_t x, std::uint64_t diff) {
    const std::uint64_t lower = x | kCaseBits;
    const std::uint64_t atLeastA = lower + 0x1F1F1F1F1F1F1F1Full;  // byte >= 'a'
    const std::uint64_t pastZ = lower + 0x0505050505050505ull;     // byte > 'z'
    const std::uint64_t letters = atLeastA & ~pastZ & kHighBits;
    return (diff & ~(letters >> 2)) == 0;  // 0x80 >> 2 == 0x20, the case bit
}

inline unsigned char Lower(unsigned char b) {
    return static_cast<unsigned char>(b >= 'A' && b <= 'Z' ? b + 32 : b);
}

// Settles ASCII names: byte-equal or equal but for the case of letters
// (kEqual), different (kDifferent), or undecided as soon as a byte that is
// not ASCII comes before a difference. Names of unequal length that are
// ASCII up to the shorter end are different: the longer one has a
// character left over, and no character folds to nothing.
inline Verdict QuickAsciiVerdict(std::string_view a, std::string_view b) {
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t x = Load8(pa + i);
        const std::uint64_t y = Load8(pb + i);
        if ((x | y) & kHighBits) return Verdict::kUndecided;
        if (x == y) continue;
        if ((x ^ y) & ~kCaseBits) return Verdict::kDifferent;
        if (!CaseBitsAreOnLetters(x, x ^ y)) return Verdict::kDifferent;
    }
    for (; i < n; ++i) {
        const unsigned char x = pa[i];
        const unsigned char y = pb[i];
        if ((x | y) & 0x80) return Verdict::kUndecided;
        if (x != y && Lower(x) != Lower(y)) return Verdict::kDifferent;
    }
    return a.size() == b.size() ? Verdict::kEqual : Verdict::kDifferent;
}

}  // namespace vevore::ascii

#endif
