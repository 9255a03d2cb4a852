// The two halves of a UTF-16 surrogate pair, which the conversions keep
// together as one character (or one "?").
#ifndef VEVORE_BASE_UTF16_UNITS_H
#define VEVORE_BASE_UTF16_UNITS_H

#include <cstdint>

namespace vevore::platform {

constexpr bool IsHighSurrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace vevore::platform

#endif
