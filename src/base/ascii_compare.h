// The ASCII case-insensitive comparison, eight bytes at a time, and the
// length of a C string, inline for the lookup loops.
//
// An ASCII byte is a character of its own in every code page the library
// knows (UTF-8 and the double-byte pages alike: lead bytes are all >= 0x81),
// and ASCII letters fold alike in all of them. So a verdict reached on ASCII
// bytes holds whatever the code page; anything else is left to EqualsNoCase.
#ifndef VEVORE_BASE_ASCII_COMPARE_H
#define VEVORE_BASE_ASCII_COMPARE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/inline_hints.h"

// The lookup loops want the verdict in their body, whatever the compiler's
// measure of its size (VEVORE_ALWAYS_INLINE); TerminatedLength's reads are
// its own business.
#if defined(__GNUC__)
#  define VEVORE_READS_WHOLE_WORDS __attribute__((no_sanitize_address))
#else
#  define VEVORE_READS_WHOLE_WORDS
#endif

namespace vevore::ascii {

enum class Verdict { kEqual, kDifferent, kUndecided };

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
constexpr std::uint64_t kCaseBits = 0x2020202020202020ull;
constexpr std::uint64_t kLowBits = 0x0101010101010101ull;

inline std::uint64_t Load8(const unsigned char* p) {
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// Marks the lowest zero byte of a word exactly (marks above it may be false).
inline std::uint64_t ZeroBytes(std::uint64_t word) { return (word - kLowBits) & ~word & kHighBits; }

// strlen, inline: a lookup's names are short, and a call costs about as
// much as the count.
//
// A name of at most eight bytes is settled by one unaligned word and, for
// exactly eight, the byte after it: a read that stays inside the name's page
// cannot fault, and every page is at least 4 KiB. Longer names, and names
// whose first word would cross a page, are read again from the start eight
// bytes at a time, each read an aligned word (starting over costs longer
// names a little, and spares the short ones a branch). The first aligned
// word may hold bytes before the
// string, the last bytes past its terminator. Every aligned word read holds
// at least one byte of the string, and an aligned word never straddles a
// page, so no read can fault. The reads are plain loads, hidden from
// AddressSanitizer, which would report the bytes outside the string.
VEVORE_READS_WHOLE_WORDS inline std::size_t TerminatedLength(const char* text) {
#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    typedef std::uint64_t __attribute__((may_alias, aligned(8))) AlignedWord;
    typedef std::uint64_t __attribute__((may_alias, aligned(1))) UnalignedWord;
    constexpr std::uintptr_t kPageSize = 4096;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(text);
    if ((start & (kPageSize - 1)) <= kPageSize - 8) {
        const std::uint64_t zeros = ZeroBytes(*reinterpret_cast<const UnalignedWord*>(text));
        if (zeros != 0) return static_cast<std::size_t>(__builtin_ctzll(zeros)) / 8;
        if (text[8] == '\0') return 8;
    }
    const std::uintptr_t skew = start & 7;
    const AlignedWord* at = reinterpret_cast<const AlignedWord*>(start - skew);
    // The bytes before the string count as not zero.
    std::uint64_t word = *at | ((std::uint64_t{1} << (8 * skew)) - 1);
    std::uint64_t zeros;
    while ((zeros = ZeroBytes(word)) == 0) word = *++at;
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(at) +
                               static_cast<std::uintptr_t>(__builtin_ctzll(zeros)) / 8;
    return static_cast<std::size_t>(end - start);
#else
    return std::strlen(text);
#endif
}

// Given eight ASCII bytes x (no high bit set, so no addition carries from
// one byte into the next) and the bits diff in which another word differs
// from it: true when diff holds only case bits (0x20) of letters.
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

// Four to eight bytes of p as one word, reading no byte past p + n: the
// first and the last four, which may overlap. Two names loaded with the
// same n hold the same positions in the same places, so the words compare
// as the bytes would.
VEVORE_ALWAYS_INLINE std::uint64_t LoadShort(const unsigned char* p, std::size_t n) {
    std::uint32_t first;
    std::uint32_t last;
    std::memcpy(&first, p, sizeof first);
    std::memcpy(&last, p + n - 4, sizeof last);
    return first | std::uint64_t{last} << 32;
}

// The verdict on one word of each name: kEqual means equal so far.
VEVORE_ALWAYS_INLINE Verdict WordVerdict(std::uint64_t x, std::uint64_t y) {
    if ((x | y) & kHighBits) return Verdict::kUndecided;
    return CaseBitsAreOnLetters(x, x ^ y) ? Verdict::kEqual : Verdict::kDifferent;
}

// QuickAsciiVerdict for a name b of at most eight bytes: a word of each
// name, or under four bytes byte by byte.
VEVORE_ALWAYS_INLINE Verdict ShortNameVerdict(std::string_view a, std::string_view b) {
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    const std::size_t n = std::min(a.size(), b.size());
    Verdict verdict = Verdict::kEqual;
    if (n == 8) {
        verdict = WordVerdict(Load8(pa), Load8(pb));
    } else if (n >= 4) {
        verdict = WordVerdict(LoadShort(pa, n), LoadShort(pb, n));
    } else {
        // Fewer bytes settle sooner one by one.
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned char x = pa[i];
            const unsigned char y = pb[i];
            if ((x | y) & 0x80) return Verdict::kUndecided;
            if (x != y && Lower(x) != Lower(y)) return Verdict::kDifferent;
        }
    }
    if (verdict != Verdict::kEqual) return verdict;
    return a.size() == b.size() ? Verdict::kEqual : Verdict::kDifferent;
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
