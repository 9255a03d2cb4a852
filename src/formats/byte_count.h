// Counting one byte value in a text, eight bytes at a time: the INI store
// counts the "=" signs of a large section before it reads it, and a plain
// byte loop (which the compiler leaves unvectorised at -O2) cost that load
// a sixth of its time.
//
// Thread-safety: a pure function.
#ifndef VEVORE_FORMATS_BYTE_COUNT_H
#define VEVORE_FORMATS_BYTE_COUNT_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace vevore {

namespace byte_count_detail {

constexpr std::uint64_t kLowSeven = 0x7F7F7F7F7F7F7F7Full;
constexpr std::uint64_t kLowBit = 0x0101010101010101ull;

// 1 in every byte of word that is zero, 0 in the others. Exact: the low
// seven bits are added without carrying into the next byte.
inline std::uint64_t ZeroBytesAsOnes(std::uint64_t word) {
    const std::uint64_t nonZero = ((word & kLowSeven) + kLowSeven) | word;
    return (~nonZero >> 7) & kLowBit;
}

// The sum of the eight byte counters of lanes.
inline std::size_t SumLanes(std::uint64_t lanes) {
    const std::uint64_t pairs = (lanes & 0x00FF00FF00FF00FFull) + ((lanes >> 8) & 0x00FF00FF00FF00FFull);
    return static_cast<std::size_t>((pairs * 0x0001000100010001ull) >> 48);
}

}  // namespace byte_count_detail

// How many bytes of text equal byte; the same as std::count.
inline std::size_t CountByte(std::string_view text, char byte) {
    using namespace byte_count_detail;
    const char* at = text.data();
    std::size_t left = text.size();
    const std::uint64_t pattern = kLowBit * static_cast<unsigned char>(byte);
    std::size_t count = 0;
    while (left >= 8) {
        // Each lane counts at most 255 before the lanes are summed.
        std::uint64_t lanes = 0;
        for (int words = 0; words < 255 && left >= 8; ++words, at += 8, left -= 8) {
            std::uint64_t word;
            std::memcpy(&word, at, 8);
            lanes += ZeroBytesAsOnes(word ^ pattern);
        }
        count += SumLanes(lanes);
    }
    for (; left > 0; ++at, --left) count += *at == byte ? 1 : 0;
    return count;
}

}  // namespace vevore

#endif
