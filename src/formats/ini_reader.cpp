// The INI reader. Two line scanners share one line classifier: a fast one
// for code pages in which every ASCII byte is a character of its own (UTF-8,
// 1252), and a character-stepping one for the double-byte code pages, where
// a lead byte takes the next byte as its trail whatever it is (so "]", "=",
// a blank or a line break can be a trail byte and must not be seen).
//
// The classifier hands its findings to a sink chosen at compile time: ReadIni
// passes headers and stored entries to the visitor and nothing else, at the
// cost it always had; LocateIniLines also places every line in the text.
#include "formats/ini_reader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "base/codepage.h"
#include "base/utf16_units.h"
#include "base/utf8_utf16.h"
#include "platform/platform.h"
#include "formats/editor_lines.h"

namespace vevore {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// A zero byte ends the name, key or value in which it stands.
std::string_view CutAtZero(std::string_view text) {
    return text.substr(0, text.find('\0'));
}

// One line, trimmed, as offsets into the text.
struct Line {
    std::size_t begin = 0;           // its first non-blank character
    std::size_t end = 0;             // just after its last non-blank character
    std::size_t firstEquals = kNone; // its first "=" character
    std::size_t keyEnd = 0;          // just after the last non-blank before firstEquals
    std::size_t lastBracket = kNone; // its last "]" character
    std::size_t nameEnd = 0;         // just after the last non-blank before lastBracket
    bool mayHoldZero = true;         // false when the scanner knows it holds no zero byte
};

// Classifies lines and keeps track of the current section; tells the sink
// what each line is. A sink whose kTakesEveryLine is false hears only of
// headers and of the entries LoadIni stores, at no cost for the rest.
template <class Sink>
class LineClassifier {
public:
    // The sink is built in place from args: the hot loop reaches it directly.
    template <class... Args>
    explicit LineClassifier(std::string_view text, Args&&... args)
        : text_(text), sink_(std::forward<Args>(args)...) {}

    // Whether the lines read so far leave a named section current, for a
    // text read in pieces; SetInNamedSection carries it into the next.
    bool InNamedSection() const { return inNamedSection_; }
    void SetInNamedSection(bool inNamedSection) { inNamedSection_ = inNamedSection; }

    // breakAt: the line break that ends the line, or the text's end.
    // Inlined into each scanner: left to itself the compiler calls it once
    // per line, which costs the plain read several percent.
    [[gnu::always_inline]] void Take(const Line& line, std::size_t breakAt) {
        const char first = text_[line.begin];
        if (first == '[' && line.lastBracket != kNone) {
            const std::size_t nameBegin = SkipBlanks(line.begin + 1, line.nameEnd);
            const std::string_view name = Cut(line, Slice(nameBegin, line.nameEnd));
            inNamedSection_ = !name.empty();
            sink_.OnHeader(line, breakAt, nameBegin, name);
        } else if (first != ';' && line.firstEquals != kNone) {
            if (inNamedSection_ || Sink::kTakesEveryLine) {
                const std::string_view key = Cut(line, Slice(line.begin, line.keyEnd));
                const std::size_t valueBegin = SkipBlanks(line.firstEquals + 1, line.end);
                const std::string_view value = Cut(line, Slice(valueBegin, line.end));
                sink_.OnEntry(line, breakAt, valueBegin, key, value, inNamedSection_);
            }
        } else if constexpr (Sink::kTakesEveryLine) {
            sink_.OnOther(line, breakAt, first == ';');
        }
    }

private:
    static std::string_view Cut(const Line& line, std::string_view part) {
        return line.mayHoldZero ? CutAtZero(part) : part;
    }

    // Blanks are single-byte characters in every code page, so skipping them
    // forward from a character start never lands inside a character.
    std::size_t SkipBlanks(std::size_t from, std::size_t end) const {
        while (from < end && IsIniBlank(text_[from])) ++from;
        return from;
    }

    std::string_view Slice(std::size_t begin, std::size_t end) const {
        return begin < end ? text_.substr(begin, end - begin) : std::string_view();
    }

    std::string_view text_;
    Sink sink_;
    bool inNamedSection_ = false;
};

// The sink of ReadIni: the visitor's calls, nothing else.
class VisitorSink {
public:
    static constexpr bool kTakesEveryLine = false;

    explicit VisitorSink(IniVisitor& visitor) : visitor_(visitor) {}

    void OnHeader(const Line&, std::size_t, std::size_t, std::string_view name) {
        if (!name.empty()) visitor_.OnSection(name);
    }
    void OnEntry(const Line&, std::size_t, std::size_t, std::string_view key,
                 std::string_view value, bool) {
        visitor_.OnEntry(key, value);
    }
    void OnOther(const Line&, std::size_t, bool) {}

private:
    IniVisitor& visitor_;
};

// The sink of LocateIniLines: every line with where it stands.
class LocatingSink {
public:
    static constexpr bool kTakesEveryLine = true;

    LocatingSink(std::string_view text, IniLineVisitor& visitor) : text_(text), visitor_(visitor) {}

    void OnHeader(const Line& line, std::size_t breakAt, std::size_t nameBegin,
                  std::string_view name) {
        IniLine out = Locate(line, breakAt, IniLineKind::kHeader);
        out.nameBegin = nameBegin;
        out.nameEnd = std::max(nameBegin, line.nameEnd);
        out.name = name;
        visitor_.OnLine(out);
    }
    void OnEntry(const Line& line, std::size_t breakAt, std::size_t valueBegin,
                 std::string_view key, std::string_view value, bool inNamedSection) {
        IniLine out =
            Locate(line, breakAt, inNamedSection ? IniLineKind::kEntry : IniLineKind::kIgnoredEntry);
        out.nameBegin = line.begin;
        out.nameEnd = std::max(line.begin, line.keyEnd);
        out.valueBegin = valueBegin;
        out.name = key;
        out.value = value;
        visitor_.OnLine(out);
    }
    void OnOther(const Line& line, std::size_t breakAt, bool comment) {
        visitor_.OnLine(
            Locate(line, breakAt, comment ? IniLineKind::kComment : IniLineKind::kNoEquals));
    }

private:
    IniLine Locate(const Line& line, std::size_t breakAt, IniLineKind kind) {
        IniLine out;
        out.kind = kind;
        out.begin = PhysicalLineStart(line.begin);
        out.number = NumberOf(out.begin);
        out.textBegin = line.begin;
        out.textEnd = line.end;
        out.nameBegin = out.nameEnd = out.valueBegin = line.end;
        out.breakBegin = breakAt;
        out.end = AfterBreak(breakAt);
        previousBreak_ = breakAt;
        // Where every byte is a character, a line holds no line break: the
        // count resumes at the break that ends it.
        if (!doubleByte_) counted_ = breakAt;
        return out;
    }

    // Only blanks, all single-byte characters, stand between the previous
    // line's break and this line's text: the last CR or LF among them ends
    // the line before.
    std::size_t PhysicalLineStart(std::size_t textBegin) const {
        for (std::size_t at = textBegin; at > previousBreak_; --at) {
            if (IsLineBreak(text_[at - 1])) return at;
        }
        return previousBreak_;  // the text's first line
    }

    std::size_t AfterBreak(std::size_t breakAt) const {
        if (breakAt >= text_.size()) return text_.size();
        const bool crLf = text_[breakAt] == '\r' && breakAt + 1 < text_.size() &&
                          text_[breakAt + 1] == '\n';
        return breakAt + (crLf ? 2 : 1);
    }

    // Line breaks counted as a text editor counts them, byte by byte: CR LF
    // is one, a lone CR or LF is one (also a trail byte that is one).
    // counted_ never passes a line's start, so a CR LF is never split.
    std::size_t NumberOf(std::size_t lineStart) {
        for (; counted_ < lineStart; ++counted_) {
            if (EndsEditorLine(text_, counted_)) ++breaks_;
        }
        return breaks_ + 1;
    }

    std::string_view text_;
    IniLineVisitor& visitor_;
    const bool doubleByte_ = IsDoubleByteCodePage();
    std::size_t previousBreak_ = 0;
    std::size_t counted_ = 0;
    std::size_t breaks_ = 0;
};

// Finds the next occurrence of one byte, remembering it, so that a byte
// that few lines hold (a zero byte) is searched for once over the text,
// not once per line.
class NextByte {
public:
    NextByte(std::string_view text, char c) : text_(text), c_(c), next_(Find(0)) {}

    std::size_t From(std::size_t pos) {
        if (next_ < pos) next_ = Find(pos);
        return next_;
    }

private:
    std::size_t Find(std::size_t pos) const {
        std::size_t found = text_.find(c_, pos);
        return found == kNone ? text_.size() : found;
    }

    std::string_view text_;
    char c_;
    std::size_t next_;
};

// The first line break at or after a line's start, and its first "="
// before that break (kNone when there is none).
struct LineBreakAndEquals {
    std::size_t lineBreak;
    std::size_t firstEquals;
};

// The plain form of FindLineBreakAndEquals, byte by byte from pos.
LineBreakAndEquals FindByBytes(const char* data, std::size_t pos, std::size_t size,
                               std::size_t equals) {
    for (; pos < size; ++pos) {
        const char c = data[pos];
        if (IsLineBreak(c)) return {pos, equals};
        if (c == '=' && equals == kNone) equals = pos;
    }
    return {size, equals};
}

#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__

constexpr std::uint64_t kEveryByte = 0x0101010101010101ull;

// The high bit set in the lowest byte of word that equals the byte that
// pattern repeats; a bit above that one may be set too (a borrow carries
// up from the match), never a bit below it. Zero when no byte matches.
inline std::uint64_t MarkLowestMatch(std::uint64_t word, std::uint64_t pattern) {
    const std::uint64_t x = word ^ pattern;
    return (x - kEveryByte) & ~x & (kEveryByte << 7);
}

// The two searches of a line, for CR or LF and for "=", in one pass of
// eight bytes a step, instead of three byte-wise searches per line. Reads only inside the text.
// equals: the first "=" found before pos, or kNone.
LineBreakAndEquals FindByWords(const char* data, std::size_t pos, std::size_t size,
                               std::size_t equals) {
    for (; size - pos >= 8; pos += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + pos, 8);
        // The lowest mark of the two is exact: each one's false marks lie
        // above its own match.
        const std::uint64_t breaks =
            MarkLowestMatch(word, kEveryByte * '\r') | MarkLowestMatch(word, kEveryByte * '\n');
        if (equals == kNone) {
            const std::uint64_t marks = MarkLowestMatch(word, kEveryByte * '=');
            if (marks != 0) equals = pos + static_cast<std::size_t>(__builtin_ctzll(marks)) / 8;
        }
        if (breaks != 0) {
            const std::size_t at = pos + static_cast<std::size_t>(__builtin_ctzll(breaks)) / 8;
            return {at, equals < at ? equals : kNone};
        }
    }
    return FindByBytes(data, pos, size, equals);
}

#else

LineBreakAndEquals FindByWords(const char* data, std::size_t pos, std::size_t size,
                               std::size_t equals) {
    return FindByBytes(data, pos, size, equals);
}

#endif

#if defined(__SSE2__) && defined(__GNUC__)

// The same search sixteen bytes a step, where the processor compares that
// many at once: lines of 18 to 22 bytes then take two steps instead of
// three. The rest of the text, shorter than a step, goes to the word
// search.
inline LineBreakAndEquals FindLineBreakAndEquals(const char* data, std::size_t pos,
                                                 std::size_t size) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i equalsSign = _mm_set1_epi8('=');
    std::size_t equals = kNone;
    for (; size - pos >= 16; pos += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + pos));
        const auto breaks = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
        if (equals == kNone) {
            const auto marks =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, equalsSign)));
            if (marks != 0) equals = pos + static_cast<std::size_t>(__builtin_ctz(marks));
        }
        if (breaks != 0) {
            const std::size_t at = pos + static_cast<std::size_t>(__builtin_ctz(breaks));
            return {at, equals < at ? equals : kNone};
        }
    }
    return FindByWords(data, pos, size, equals);
}

#else

inline LineBreakAndEquals FindLineBreakAndEquals(const char* data, std::size_t pos,
                                                 std::size_t size) {
    return FindByWords(data, pos, size, kNone);
}

#endif

// Code pages where every ASCII byte is a character: searches run over bytes.
template <class Classifier>
void ScanSingleByte(std::string_view text, Classifier& classifier) {
    const char* data = text.data();
    const std::size_t size = text.size();
    NextByte nextZero(text, '\0');  // most texts hold none: one search for all lines
    std::size_t pos = 0;
    for (;;) {
        // Leading blanks, line breaks and blank lines alike.
        while (pos < size && IsIniBlank(data[pos])) ++pos;
        if (pos >= size) return;
        const LineBreakAndEquals found = FindLineBreakAndEquals(data, pos, size);
        const std::size_t lineEnd = found.lineBreak;

        Line line;
        line.begin = pos;
        line.end = lineEnd;
        while (IsIniBlank(data[line.end - 1])) --line.end;  // data[pos] is not blank
        line.mayHoldZero = nextZero.From(pos) < line.end;
        const std::string_view body = text.substr(line.begin, line.end - line.begin);
        if (data[pos] == '[') {
            std::size_t bracket = body.rfind(']');
            if (bracket != kNone) {
                line.lastBracket = line.begin + bracket;
                line.nameEnd = line.lastBracket;
                while (line.nameEnd > line.begin + 1 && IsIniBlank(data[line.nameEnd - 1])) --line.nameEnd;
            }
        }
        if (line.lastBracket == kNone) {  // not a header: maybe an entry
            if (found.firstEquals != kNone) {  // never a blank: inside the trimmed line
                line.firstEquals = found.firstEquals;
                line.keyEnd = line.firstEquals;
                while (line.keyEnd > line.begin && IsIniBlank(data[line.keyEnd - 1])) --line.keyEnd;
            }
        }
        classifier.Take(line, lineEnd);
        pos = lineEnd;
    }
}

// Double-byte code pages: every search steps by characters, and a trail
// byte is never a delimiter nor a blank.
template <class Classifier>
void ScanDoubleByte(std::string_view text, Classifier& classifier) {
    const char* data = text.data();
    const std::size_t size = text.size();
    std::size_t pos = 0;
    for (;;) {
        while (pos < size && IsIniBlank(data[pos])) ++pos;
        if (pos >= size) return;

        Line line;
        line.begin = pos;
        std::size_t lastNonBlankEnd = pos;
        while (pos < size && !IsLineBreak(data[pos])) {
            const std::size_t length = CharLength(text, pos);
            if (length == 1) {
                const char c = data[pos];
                if (c == '=' && line.firstEquals == kNone) {
                    line.firstEquals = pos;
                    line.keyEnd = lastNonBlankEnd;
                } else if (c == ']') {
                    line.lastBracket = pos;
                    line.nameEnd = lastNonBlankEnd;
                }
                if (!IsIniBlank(c)) lastNonBlankEnd = pos + 1;
            } else {
                lastNonBlankEnd = pos + length;
            }
            pos += length;
        }
        line.end = lastNonBlankEnd;
        classifier.Take(line, pos);
    }
}

// A byte of UTF-8 text that starts no character becomes U+FFFD, which the
// code page conversion then turns into "?".
constexpr char16_t kNoUtf8Character = u'\uFFFD';

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

template <class Sink, class... Args>
void Scan(std::string_view text, Args&&... args) {
    LineClassifier<Sink> classifier(text, std::forward<Args>(args)...);
    if (IsDoubleByteCodePage()) {
        ScanDoubleByte(text, classifier);
    } else {
        ScanSingleByte(text, classifier);
    }
}

}  // namespace

std::string_view DecodeIniText(std::string_view bytes, std::string* converted) {
    converted->clear();
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        std::string_view body = bytes.substr(3);
        if (CurrentCodePage() == 65001) return body;
        *converted = platform::Utf16ToAnsi(Utf8ToUtf16(body, kNoUtf8Character));
        return *converted;
    }
    if (StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) {
        const ByteOrder order =
            bytes[0] == '\xFE' ? ByteOrder::kBigEndian : ByteOrder::kLittleEndian;
        *converted = platform::Utf16ToAnsi(UnitsOfBytes(bytes.substr(2), order));
        return *converted;
    }
    return bytes;
}

void ReadIni(std::string_view bytes, IniVisitor& visitor) {
    std::string converted;
    const std::string_view text = DecodeIniText(bytes, &converted);
    Scan<VisitorSink>(text, visitor);
    visitor.OnEnd();
}

bool IniPieceReader::CanRead(std::string_view start) {
    const bool marked = StartsWith(start, "\xEF\xBB\xBF") || StartsWith(start, "\xFF\xFE") ||
                        StartsWith(start, "\xFE\xFF");
    return !marked && !IsDoubleByteCodePage();
}

void IniPieceReader::Read(std::string_view piece) {
    LineClassifier<VisitorSink> classifier(piece, visitor_);
    classifier.SetInNamedSection(inNamedSection_);
    ScanSingleByte(piece, classifier);
    inNamedSection_ = classifier.InNamedSection();
    visitor_.OnEnd();
}

void LocateIniLines(std::string_view text, IniLineVisitor& visitor) {
    Scan<LocatingSink>(text, text, visitor);
}

}  // namespace vevore
