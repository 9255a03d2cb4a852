// How WriteString grows the profile's write buffer (m_pWriteBuf and its
// recorded capacity m_nWriteBufSize): the rule WriteString follows, and
// that the savers follow line by line without writing through the buffer,
// so that a profile ends a save with the buffer WriteString would leave.
#ifndef VEVORE_FORMATS_WRITE_BUFFER_RULE_H
#define VEVORE_FORMATS_WRITE_BUFFER_RULE_H

#include <cstdint>
#include <limits>

namespace vevore {

// The smallest capacity of the write buffer, and the slack the buffer keeps
// beyond its recorded capacity.
constexpr std::uint32_t kMinWriteCapacity = 4096;
constexpr std::uint32_t kWriteBufSlack = 100;

// Longest text WriteString accepts: twice it, plus the slack, must still fit
// the 32-bit capacity.
constexpr std::uint32_t kMaxTextLength =
    (std::numeric_limits<std::uint32_t>::max() - kWriteBufSlack - 2) / 2;

// The capacity WriteString records for a text of textLength bytes when the
// buffer must grow: twice the length, at least kMinWriteCapacity, plus 2.
inline std::uint32_t GrownCapacity(std::uint32_t textLength) {
    const std::uint32_t needed = 2 * textLength;
    return (needed <= kMinWriteCapacity ? kMinWriteCapacity : needed) + 2;
}

// True when WriteString must grow the buffer for a text of textLength bytes:
// there is none yet, or twice the length exceeds the recorded capacity.
inline bool MustGrow(bool hasBuffer, std::uint32_t capacity, std::uint32_t textLength) {
    return !hasBuffer || 2 * textLength > capacity;
}

}  // namespace vevore

#endif
