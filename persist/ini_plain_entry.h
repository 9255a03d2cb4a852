// The save's quick path for the common key: its line "name=value" CR LF
// written and its text checked in one pass, eight bytes at a time.
//
// The quick path proves an entry plain: every byte ASCII and no control
// byte (0x20 to 0x7F), no "=" in the name, no blank at the name's ends and no "[" or ";"
// in front of it. Such an entry passes every rule of ini_line_rules.h and
// comes back from UTF-16 unchanged, so the save needs no other check for it.
// An entry the quick path cannot prove plain is not therefore wrong: the
// caller decides it by the full rules.
//
// Thread-safety: pure functions.
#ifndef VEVORE_PERSIST_INI_PLAIN_ENTRY_H
#define VEVORE_PERSIST_INI_PLAIN_ENTRY_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace vevore {

// Bytes PutPlainEntry may write past the end of the line it returns.
constexpr std::size_t kPlainEntrySlack = 16;

namespace plain_entry {

constexpr std::uint64_t kOnes = 0x0101010101010101u;
constexpr std::uint64_t kHighBits = 0x8080808080808080u;

// Eight bytes with the first in the lowest place, on either byte order.
inline std::uint64_t LoadWord(const char* at) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    word = __builtin_bswap64(word);
#endif
    return word;
}

// The high bit of each byte below 0x20 or from 0x80 up. Exact for the
// lowest such byte; above it a borrow may mark more, which a caller that
// only asks "any?" of the bytes from the lowest place on does not mind.
inline std::uint64_t NotPrintable(std::uint64_t word) {
    return ((word - 0x20 * kOnes) | word) & kHighBits;
}

// The high bit of each "=" byte, exact in the same sense as NotPrintable.
inline std::uint64_t EqualsSigns(std::uint64_t word) {
    const std::uint64_t zeroed = word ^ ('=' * kOnes);
    return (zeroed - kOnes) & ~zeroed & kHighBits;
}

// The low `count` bytes of a word (all of them from 8 on).
inline std::uint64_t FirstBytes(std::size_t count) {
    return count >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * count)) - 1;
}

// Marks of the bytes of one word of a part that keep it from being plain:
// the control bytes and those from 0x80 up, and in a name the "=" too.
inline std::uint64_t Faults(std::uint64_t word, bool isName) {
    return NotPrintable(word) | (isName ? EqualsSigns(word) : 0);
}

// Whether the quick path takes text: at most 16 bytes, in a string that
// keeps at least 16 bytes of storage (its capacity and the terminator's
// place), so that the text is read as two whole words.
inline bool FitsTwoWords(const std::string& text) {
    return text.size() <= 16 && text.capacity() >= 15;
}

}  // namespace plain_entry

// Writes "name=value" CR LF at out, which has room for the line and
// kPlainEntrySlack bytes more, and returns the line's length when the entry
// is plain (see above); 0, with nothing written, when it is not or the quick
// path does not take it. Name and value are non-empty. Inlined whatever the
// compiler's measure of the save loop: the call costs as much as the check.
[[gnu::always_inline]] inline std::size_t PutPlainEntry(char* out, const std::string& name,
                                                       const std::string& value) {
    using namespace plain_entry;
    if (!FitsTwoWords(name) || !FitsTwoWords(value)) return 0;
    // Everything is read before anything is written: to the compiler a byte
    // written through `out` could be any of the strings.
    const char* const nameBytes = name.data();
    const char* const valueBytes = value.data();
    const std::size_t nameSize = name.size();
    const std::size_t valueSize = value.size();
    const std::uint64_t name0 = LoadWord(nameBytes);
    const std::uint64_t name1 = LoadWord(nameBytes + 8);
    const std::uint64_t value0 = LoadWord(valueBytes);
    const std::uint64_t value1 = LoadWord(valueBytes + 8);
    const char first = nameBytes[0];
    const char last = nameBytes[nameSize - 1];
    const std::uint64_t faults =
        (Faults(name0, true) & FirstBytes(nameSize)) |
        (Faults(name1, true) & FirstBytes(nameSize < 8 ? 0 : nameSize - 8)) |
        (Faults(value0, false) & FirstBytes(valueSize)) |
        (Faults(value1, false) & FirstBytes(valueSize < 8 ? 0 : valueSize - 8));
    if (faults != 0 || first == ' ' || first == '[' || first == ';' || last == ' ') return 0;
    // Whole words out, each part's spare bytes overwritten by what follows
    // or left in the slack.
    std::memcpy(out, nameBytes, 16);
    out[nameSize] = '=';
    char* const valueAt = out + nameSize + 1;
    std::memcpy(valueAt, valueBytes, 16);
    valueAt[valueSize] = '\r';
    valueAt[valueSize + 1] = '\n';
    return nameSize + valueSize + 3;
}

}  // namespace vevore

#endif
