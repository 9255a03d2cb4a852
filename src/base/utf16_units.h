// UTF-16 code units: the surrogate ranges, a pair made of a scalar value and
// back, and the one packing of units into bytes and of bytes into units, in
// either byte order. The conversions keep a pair together as one character
// (or one "?").
#ifndef VEVORE_BASE_UTF16_UNITS_H
#define VEVORE_BASE_UTF16_UNITS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vevore {

constexpr std::uint32_t kHighSurrogateFirst = 0xD800;
constexpr std::uint32_t kLowSurrogateFirst = 0xDC00;
constexpr std::uint32_t kSurrogateLast = 0xDFFF;
// The first scalar value that takes a pair.
constexpr std::uint32_t kFirstPairedValue = 0x10000;

constexpr bool IsHighSurrogate(std::uint32_t unit) {
    return unit >= kHighSurrogateFirst && unit < kLowSurrogateFirst;
}
constexpr bool IsLowSurrogate(std::uint32_t unit) {
    return unit >= kLowSurrogateFirst && unit <= kSurrogateLast;
}
constexpr bool IsSurrogate(std::uint32_t unit) {
    return unit >= kHighSurrogateFirst && unit <= kSurrogateLast;
}

// True when text[i] and the unit after it are a high and a low surrogate.
constexpr bool StartsSurrogatePair(std::u16string_view text, std::size_t i) {
    return IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1]);
}

// The scalar value of a high and a low surrogate.
constexpr std::uint32_t CombineSurrogates(std::uint32_t high, std::uint32_t low) {
    return kFirstPairedValue + ((high - kHighSurrogateFirst) << 10) + (low - kLowSurrogateFirst);
}

// Writes a scalar value (no surrogate) as one unit or a pair at out, which
// has room for two; returns the end.
inline char16_t* PutUtf16(std::uint32_t code, char16_t* out) {
    if (code < kFirstPairedValue) {
        *out++ = static_cast<char16_t>(code);
        return out;
    }
    code -= kFirstPairedValue;
    *out++ = static_cast<char16_t>(kHighSurrogateFirst + (code >> 10));
    *out++ = static_cast<char16_t>(kLowSurrogateFirst + (code & 0x3FF));
    return out;
}

// --- Units as bytes ------------------------------------------------------------

enum class ByteOrder { kLittleEndian, kBigEndian };

// The unit of two bytes as they stand in the file.
constexpr char16_t UnitOfBytes(unsigned char first, unsigned char second, ByteOrder order) {
    return static_cast<char16_t>(order == ByteOrder::kLittleEndian ? second << 8 | first
                                                                   : first << 8 | second);
}

// The units of bytes, two bytes each; an odd last byte is left out.
inline std::u16string UnitsOfBytes(std::string_view bytes, ByteOrder order) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = UnitOfBytes(static_cast<unsigned char>(bytes[2 * i]),
                               static_cast<unsigned char>(bytes[2 * i + 1]), order);
    }
    return units;
}

// Writes one unit as two bytes at out; returns the end.
inline char* PutUnitBytes(char16_t unit, ByteOrder order, char* out) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    const bool little = order == ByteOrder::kLittleEndian;
    *out++ = little ? low : high;
    *out++ = little ? high : low;
    return out;
}

// Writes units at out, two bytes each (room for 2 * units.size()); returns
// the end.
inline char* PutUnitBytes(std::u16string_view units, ByteOrder order, char* out) {
    for (const char16_t unit : units) out = PutUnitBytes(unit, order, out);
    return out;
}

// Appends units to bytes, two bytes each.
inline void AppendUnitBytes(std::u16string_view units, ByteOrder order, std::string* bytes) {
    const std::size_t start = bytes->size();
    bytes->resize(start + 2 * units.size());
    PutUnitBytes(units, order, &(*bytes)[start]);
}

}  // namespace vevore

#endif
