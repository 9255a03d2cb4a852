// The process-wide ANSI code page and its multibyte routines.
//
// Every routine dispatches once per call on the kind of the selected code
// page (UTF-8, double-byte, single-byte) and then runs a loop specialised
// for it. The common case, ASCII names, goes through a word-at-a-time loop
// in every kind: an ASCII byte is always a character of its own, in UTF-8
// and in the double-byte code pages alike (lead bytes are all >= 0x81).
#include "base/codepage.h"

#include "base/ascii_compare.h"
// VEVORE_NOINLINE keeps the rare paths out of the hot comparison, whose
// registers and stack frame stay small that way.
#include "base/inline_hints.h"
#include "base/utf8.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>

#include "vevore/functions.h"

namespace vevore {
namespace {

using Byte = unsigned char;

struct LowercaseRange {
    std::uint32_t first;
    std::uint32_t last;
    std::int32_t delta;
    std::uint32_t stride;
};

#include "base/unicode_case_table.inc"

// ---------------------------------------------------------------------------
// The code pages

enum class Kind { kUtf8, kDoubleByte, kSingleByte };

using LeadTable = std::array<bool, 256>;

constexpr LeadTable MakeLeadTable(Byte first1, Byte last1, Byte first2, Byte last2) {
    LeadTable table{};
    for (int b = first1; b <= last1; ++b) table[b] = true;
    for (int b = first2; b <= last2; ++b) table[b] = true;
    return table;
}

constexpr LeadTable kNoLeads{};
constexpr LeadTable kLeads932 = MakeLeadTable(0x81, 0x9F, 0xE0, 0xFC);
constexpr LeadTable kLeads81FE = MakeLeadTable(0x81, 0xFE, 0x81, 0xFE);

struct CodePage {
    unsigned int number;
    Kind kind;
    const LeadTable* leads;  // lead bytes of a double-byte code page
};

constexpr CodePage kCodePages[] = {
    {65001, Kind::kUtf8, &kNoLeads},      {936, Kind::kDoubleByte, &kLeads81FE},
    {932, Kind::kDoubleByte, &kLeads932}, {949, Kind::kDoubleByte, &kLeads81FE},
    {950, Kind::kDoubleByte, &kLeads81FE}, {1252, Kind::kSingleByte, &kNoLeads},
};

// Relaxed is enough: the entries are constant, only the choice changes.
std::atomic<const CodePage*> g_codePage{&kCodePages[0]};

const CodePage& Current() { return *g_codePage.load(std::memory_order_relaxed); }

const Byte* Bytes(std::string_view text) { return reinterpret_cast<const Byte*>(text.data()); }

// ---------------------------------------------------------------------------
// ASCII, eight bytes at a time

constexpr std::array<Byte, 256> MakeAsciiLowercase() {
    std::array<Byte, 256> table{};
    for (int b = 0; b < 256; ++b) table[b] = static_cast<Byte>(b >= 'A' && b <= 'Z' ? b + 32 : b);
    return table;
}
constexpr std::array<Byte, 256> kAsciiLowercase = MakeAsciiLowercase();

// The word-at-a-time helpers are shared with the inline lookup path.
using ascii::CaseBitsAreOnLetters;
using ascii::kCaseBits;
using ascii::kHighBits;
using ascii::Load8;

// True when eight ASCII bytes differ at most in the case of letters.
bool EqualsNoCase8(std::uint64_t x, std::uint64_t y) {
    if (x == y) return true;
    const std::uint64_t diff = x ^ y;
    return (diff & ~kCaseBits) == 0 && CaseBitsAreOnLetters(x, diff);
}

// Compares the leading ASCII bytes of a and b (n bytes at most) without
// case. False on a definite mismatch; otherwise *stop is the first position
// where either byte is not ASCII, or n.
bool AsciiRunEqualsNoCase(const Byte* a, const Byte* b, std::size_t n, std::size_t* stop) {
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const std::uint64_t x = Load8(a + i);
        const std::uint64_t y = Load8(b + i);
        if ((x | y) & kHighBits) break;
        if (!EqualsNoCase8(x, y)) return false;
    }
    for (; i < n; ++i) {
        const Byte x = a[i];
        const Byte y = b[i];
        if ((x | y) & 0x80) break;
        if (x != y && kAsciiLowercase[x] != kAsciiLowercase[y]) return false;
    }
    *stop = i;
    return true;
}

// ---------------------------------------------------------------------------
// UTF-8

std::uint32_t SimpleLowercase(std::uint32_t cp) {
    if (cp < 0x80) return kAsciiLowercase[cp];
    const auto* end = std::end(kLowercaseRanges);
    const auto* next = std::upper_bound(
        std::begin(kLowercaseRanges), end, cp,
        [](std::uint32_t value, const LowercaseRange& range) { return value < range.first; });
    if (next == std::begin(kLowercaseRanges)) return cp;
    const LowercaseRange& range = next[-1];
    if (cp > range.last || (cp - range.first) % range.stride != 0) return cp;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(cp) + range.delta);
}

// A byte that starts no valid sequence is a character of its own; it gets a
// value outside Unicode so that it equals only the same byte.
constexpr std::uint32_t kRawByte = 0x110000;

struct Utf8Char {
    std::uint32_t value;  // code point, or kRawByte + byte
    std::size_t length;
};

Utf8Char NextUtf8Char(const Byte* p, std::size_t avail) {
    const std::size_t length = Utf8SequenceLength(p, avail);
    if (length == 0) return {kRawByte + p[0], 1};
    return {DecodeUtf8Sequence(p, length), length};
}

std::uint32_t FoldedValue(std::uint32_t value) {
    return value >= kRawByte ? value : SimpleLowercase(value);
}

// Continues a comparison at i, where a non-ASCII byte was met (in either
// string, at the same offset: everything before was ASCII).
VEVORE_NOINLINE bool Utf8EqualsNoCaseFrom(std::string_view a, std::string_view b, std::size_t i) {
    const Byte* pa = Bytes(a);
    const Byte* pb = Bytes(b);
    std::size_t j = i;
    for (;;) {
        const Utf8Char x = NextUtf8Char(pa + i, a.size() - i);
        const Utf8Char y = NextUtf8Char(pb + j, b.size() - j);
        if (x.value != y.value && FoldedValue(x.value) != FoldedValue(y.value)) return false;
        i += x.length;
        j += y.length;
        // ASCII characters are one byte on both sides, so i and j move
        // together through an ASCII run.
        std::size_t run = 0;
        const std::size_t limit = std::min(a.size() - i, b.size() - j);
        if (!AsciiRunEqualsNoCase(pa + i, pb + j, limit, &run)) return false;
        i += run;
        j += run;
        // No character folds to nothing, so the first to end decides.
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    }
}

// Folded bytes keep the segmentation of the original: a valid character
// becomes a valid character (never starting with a continuation byte) and a
// raw byte stays as it is, so FoldCase is exact for EqualsNoCase.
std::string Utf8FoldCase(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const Byte* p = Bytes(text);
    for (std::size_t i = 0; i < text.size();) {
        if (p[i] < 0x80) {
            out.push_back(static_cast<char>(kAsciiLowercase[p[i]]));
            ++i;
            continue;
        }
        const Utf8Char c = NextUtf8Char(p + i, text.size() - i);
        if (c.value >= kRawByte) out.push_back(static_cast<char>(p[i]));
        else AppendUtf8(&out, SimpleLowercase(c.value));
        i += c.length;
    }
    return out;
}

// True when pos (at or after known, a boundary) starts a character. Only a
// continuation byte can be inside a character, and only within three bytes
// of the lead byte that starts it.
bool IsUtf8Boundary(std::string_view text, std::size_t known, std::size_t pos) {
    const Byte* p = Bytes(text);
    if (pos >= text.size() || !IsUtf8Continuation(p[pos])) return true;
    for (std::size_t back = 1; back <= 3 && back <= pos - known; ++back) {
        const std::size_t start = pos - back;
        if (!IsUtf8Continuation(p[start])) {
            return Utf8SequenceLength(p + start, text.size() - start) <= back;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Double-byte code pages

// Continues a comparison of two strings of equal length at i, where a
// non-ASCII byte was met.
VEVORE_NOINLINE bool DoubleByteEqualsNoCaseFrom(std::string_view a, std::string_view b, std::size_t i,
                                         const LeadTable& leads) {
    const Byte* pa = Bytes(a);
    const Byte* pb = Bytes(b);
    const std::size_t n = a.size();
    for (;;) {
        // At least one side is not ASCII here; such bytes compare exactly,
        // and a double-byte character as one unit.
        if (pa[i] != pb[i]) return false;
        if (leads[pa[i]] && i + 1 < n) {
            if (pa[i + 1] != pb[i + 1]) return false;
            i += 2;
        } else {
            i += 1;
        }
        std::size_t run = 0;
        if (!AsciiRunEqualsNoCase(pa + i, pb + i, n - i, &run)) return false;
        i += run;
        if (i == n) return true;
    }
}

std::string DoubleByteFoldCase(std::string_view text, const LeadTable& leads) {
    std::string out(text);
    const Byte* p = Bytes(text);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (leads[p[i]]) ++i;  // skip the trail byte, whatever it is
        else out[i] = static_cast<char>(kAsciiLowercase[p[i]]);
    }
    return out;
}

// True when pos starts a character, given that known (<= pos) does. Any
// byte outside the lead range ends a character, so the position after the
// last such byte is a boundary, and the lead-range bytes from there pair up.
bool IsDoubleByteBoundary(std::string_view text, std::size_t known, std::size_t pos,
                          const LeadTable& leads) {
    if (pos >= text.size()) return true;  // a lead byte at the end stands alone
    const Byte* p = Bytes(text);
    std::size_t start = pos;
    while (start > known && leads[p[start - 1]]) --start;
    return (pos - start) % 2 == 0;
}

// ---------------------------------------------------------------------------
// Code page 1252

VEVORE_NOINLINE bool SingleByteEqualsNoCaseFrom(std::string_view a, std::string_view b, std::size_t i) {
    const Byte* pa = Bytes(a);
    const Byte* pb = Bytes(b);
    const std::size_t n = a.size();
    for (; i < n; ++i) {
        if (kCp1252Lowercase[pa[i]] != kCp1252Lowercase[pb[i]]) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Shared by the searches

bool IsBoundary(const CodePage& page, std::string_view text, std::size_t known,
                std::size_t pos) {
    switch (page.kind) {
        case Kind::kUtf8: return IsUtf8Boundary(text, known, pos);
        case Kind::kDoubleByte: return IsDoubleByteBoundary(text, known, pos, *page.leads);
        case Kind::kSingleByte: break;
    }
    return true;
}

// The boundary that follows a position found not to be one: in a
// double-byte code page that position is a trail byte, so the next one is a
// boundary; in UTF-8 no shortcut is needed (boundaries are found locally).
std::size_t KnownBoundaryAfterMiss(const CodePage& page, std::size_t known, std::size_t miss) {
    return page.kind == Kind::kDoubleByte ? miss + 1 : known;
}

std::size_t CharLengthIn(const CodePage& page, std::string_view text, std::size_t pos) {
    switch (page.kind) {
        case Kind::kUtf8: {
            const std::size_t length = Utf8SequenceLength(Bytes(text) + pos, text.size() - pos);
            return length == 0 ? 1 : length;
        }
        case Kind::kDoubleByte:
            return (*page.leads)[Bytes(text)[pos]] && pos + 1 < text.size() ? 2 : 1;
        case Kind::kSingleByte: break;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// The comparison's entry

// The hot path of every comparison (base/ascii_compare.h), kept free of
// calls; anything it leaves undecided goes to SlowEqualsNoCase.
using ascii::QuickAsciiVerdict;
using ascii::Verdict;

// Everything QuickAsciiVerdict leaves open, from the start again.
VEVORE_NOINLINE bool SlowEqualsNoCase(const CodePage& page, std::string_view a, std::string_view b) {
    std::size_t i = 0;
    if (!AsciiRunEqualsNoCase(Bytes(a), Bytes(b), std::min(a.size(), b.size()), &i)) return false;
    if (i == a.size() || i == b.size()) return a.size() == b.size();
    switch (page.kind) {
        case Kind::kUtf8: return Utf8EqualsNoCaseFrom(a, b, i);
        case Kind::kDoubleByte: return DoubleByteEqualsNoCaseFrom(a, b, i, *page.leads);
        case Kind::kSingleByte: return SingleByteEqualsNoCaseFrom(a, b, i);
    }
    return false;
}

}  // namespace

unsigned int CurrentCodePage() { return Current().number; }

bool SelectCodePage(unsigned int codepage) {
    for (const CodePage& page : kCodePages) {
        if (page.number == codepage) {
            g_codePage.store(&page, std::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

bool IsDoubleByteCodePage() { return Current().kind == Kind::kDoubleByte; }

std::size_t CharLength(std::string_view text, std::size_t pos) {
    return CharLengthIn(Current(), text, pos);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    const CodePage& page = Current();
    // Outside UTF-8, folding keeps the byte length, so lengths settle it.
    if (page.kind != Kind::kUtf8 && a.size() != b.size()) return false;
    switch (QuickAsciiVerdict(a, b)) {
        case Verdict::kEqual: return true;
        case Verdict::kDifferent: return false;
        case Verdict::kUndecided: break;
    }
    return SlowEqualsNoCase(page, a, b);
}

std::string FoldCase(std::string_view text) {
    const CodePage& page = Current();
    switch (page.kind) {
        case Kind::kUtf8: return Utf8FoldCase(text);
        case Kind::kDoubleByte: return DoubleByteFoldCase(text, *page.leads);
        case Kind::kSingleByte: break;
    }
    std::string out(text);
    for (char& c : out) c = static_cast<char>(kCp1252Lowercase[static_cast<Byte>(c)]);
    return out;
}

std::size_t FindChar(std::string_view text, char c, std::size_t from) {
    const CodePage& page = Current();
    std::size_t known = from;
    while (from < text.size()) {
        const void* hit = std::memchr(text.data() + from, c, text.size() - from);
        if (hit == nullptr) return std::string_view::npos;
        const std::size_t pos = static_cast<std::size_t>(static_cast<const char*>(hit) - text.data());
        if (IsBoundary(page, text, known, pos)) {
            // c must be the whole character, not the first byte of a longer one.
            if (CharLengthIn(page, text, pos) == 1) return pos;
            known = pos;
        } else {
            known = KnownBoundaryAfterMiss(page, known, pos);
        }
        from = pos + 1;
    }
    return std::string_view::npos;
}

std::size_t FindSubstring(std::string_view text, std::string_view needle, std::size_t from) {
    if (from > text.size()) return std::string_view::npos;
    if (needle.empty()) return from;
    const CodePage& page = Current();
    // In UTF-8 a byte that is not a continuation byte always starts a
    // character, so every byte match of such a needle is on a boundary.
    const bool everyMatchStarts =
        page.kind == Kind::kSingleByte ||
        (page.kind == Kind::kUtf8 && !IsUtf8Continuation(static_cast<Byte>(needle[0])));
    std::size_t known = from;
    for (;;) {
        const std::size_t pos = text.find(needle, from);
        if (pos == std::string_view::npos || everyMatchStarts) return pos;
        if (IsBoundary(page, text, known, pos)) return pos;
        known = KnownBoundaryAfterMiss(page, known, pos);
        from = pos + 1;
    }
}

std::size_t CopyCounted(char* dest, std::string_view source, std::size_t count) {
    const CodePage& page = Current();
    std::size_t length = std::min(count, source.size());
    while (length > 0 && !IsBoundary(page, source, 0, length)) --length;
    std::memcpy(dest, source.data(), length);
    dest[length] = '\0';
    return length;
}

bool EndsInLoneLeadByte(std::string_view text) {
    const CodePage& page = Current();
    if (page.kind != Kind::kDoubleByte || text.empty()) return false;
    const std::size_t last = text.size() - 1;
    return (*page.leads)[Bytes(text)[last]] && IsBoundary(page, text, 0, last);
}

}  // namespace vevore

extern "C" VEVORE_API int VevOre_SetCodePage(unsigned int codepage) {
    return vevore::SelectCodePage(codepage) ? 1 : 0;
}
