// The save's quick path for the common key: its line "name=value" CR LF
// written and its text checked in one pass, sixteen bytes at a time.
//
// The quick path proves an entry plain: every byte ASCII and no control
// byte (0x20 to 0x7F), no "=" in the name, no blank at the name's ends and
// no "[" or ";" in front of it. Such an entry passes every rule of
// ini_line_rules.h and comes back from UTF-16 unchanged, so the save needs
// no other check for it. An entry the quick path cannot prove plain is not
// therefore wrong: the caller decides it by the full rules.
//
// The check of sixteen bytes has two forms: SSE2 compares where the
// compiler targets them, a byte loop elsewhere (the 32-bit Windows build);
// the same tests hold both to the full rules.
//
// Thread-safety: pure functions.
#ifndef VEVORE_FORMATS_INI_PLAIN_ENTRY_H
#define VEVORE_FORMATS_INI_PLAIN_ENTRY_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vevore {

// Bytes PutPlainEntry may write past the end of the line it returns.
constexpr std::size_t kPlainEntrySlack = 16;

namespace plain_entry {

#if defined(__SSE2__)

// True when one of the first `size` (at most 16) of the 16 bytes at `bytes`
// is a control byte or from 0x80 up, or, in a name, an "=".
inline bool HasFault(const char* bytes, std::size_t size, bool isName) {
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    // As signed bytes, those from 0x80 up are below zero: one compare
    // finds them with the control bytes.
    __m128i faults = _mm_cmplt_epi8(text, _mm_set1_epi8(0x20));
    if (isName) faults = _mm_or_si128(faults, _mm_cmpeq_epi8(text, _mm_set1_epi8('=')));
    const auto marks = static_cast<std::uint32_t>(_mm_movemask_epi8(faults));
    return (marks & ((std::uint32_t{1} << size) - 1)) != 0;
}

#else

// HasFault as above, byte by byte.
inline bool HasFault(const char* bytes, std::size_t size, bool isName) {
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x20 || byte >= 0x80 || (isName && byte == '=')) return true;
    }
    return false;
}

#endif

// Whether the quick path takes text: at most 16 bytes, in a string that
// keeps at least 16 bytes of storage (its capacity and the terminator's
// place), so that the text is read as 16 whole bytes.
inline bool FitsSixteenBytes(const std::string& text) {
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
    if (!FitsSixteenBytes(name) || !FitsSixteenBytes(value)) return 0;
    // Everything is read before anything is written: to the compiler a byte
    // written through `out` could be any of the strings.
    const char* const nameBytes = name.data();
    const char* const valueBytes = value.data();
    const std::size_t nameSize = name.size();
    const std::size_t valueSize = value.size();
    const char first = nameBytes[0];
    const char last = nameBytes[nameSize - 1];
    if (HasFault(nameBytes, nameSize, true) || HasFault(valueBytes, valueSize, false) ||
        first == ' ' || first == '[' || first == ';' || last == ' ') {
        return 0;
    }
    // Sixteen bytes out for each part, its spare bytes overwritten by what
    // follows or left in the slack.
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
