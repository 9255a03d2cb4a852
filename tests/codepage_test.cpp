// The code page's multibyte routines: stepping, case-insensitive comparison
// and its folded form, searches that respect double-byte characters, counted
// copy. Trail bytes in the ASCII letter range and 0x5C ("\") are where a
// byte-wise routine goes wrong, so most cases put one there.
#include <clocale>
#include <cwctype>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/codepage.h"
#include <vevore/vevore.h>

namespace {

using vevore::CharLength;
using vevore::CopyCounted;
using vevore::EqualsNoCase;
using vevore::FindChar;
using vevore::FindSubstring;
using vevore::FoldCase;
constexpr std::size_t npos = std::string::npos;

// Every test starts and ends in the default code page.
class CodePage : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(vevore::SelectCodePage(65001)); }
    void TearDown() override { vevore::SelectCodePage(65001); }
    static void Use(unsigned int codepage) { ASSERT_TRUE(vevore::SelectCodePage(codepage)); }
};

std::string Utf8(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

TEST_F(CodePage, SelectsOnlySupportedCodePages) {
    for (unsigned int cp : {936u, 932u, 949u, 950u, 1252u, 65001u}) {
        EXPECT_EQ(VevOre_SetCodePage(cp), 1) << cp;
        EXPECT_EQ(vevore::CurrentCodePage(), cp);
        EXPECT_EQ(vevore::IsDoubleByteCodePage(), cp >= 932 && cp <= 950) << cp;
    }
    Use(936);
    for (unsigned int cp : {0u, 437u, 1200u, 65000u, 54936u}) {
        EXPECT_EQ(VevOre_SetCodePage(cp), 0) << cp;
        EXPECT_EQ(vevore::CurrentCodePage(), 936u) << "unchanged after " << cp;
    }
}

struct LengthCase {
    unsigned int codepage;
    std::string text;
    std::size_t pos;
    std::size_t length;
};

TEST_F(CodePage, CharLengthFollowsTheCodePage) {
    const std::vector<LengthCase> cases = {
        {65001, "a", 0, 1},
        {65001, "\xC3\xA9", 0, 2},              // é
        {65001, "\xE2\x82\xAC", 0, 3},          // €
        {65001, "\xF0\x9F\x98\x80", 0, 4},      // U+1F600
        {65001, "\xC0\xAF", 0, 1},              // overlong "/"
        {65001, "\xE0\x80\xAF", 0, 1},          // overlong
        {65001, "\xED\xA0\x80", 0, 1},          // surrogate U+D800
        {65001, "\xF4\x90\x80\x80", 0, 1},      // past U+10FFFF
        {65001, "\xF5\x80\x80\x80", 0, 1},
        {65001, "\xE2\x82", 0, 1},              // truncated
        {65001, "\xE2\x82" "A", 0, 1},          // interrupted
        {65001, "\xC3\xA9", 1, 1},              // a continuation byte met alone
        {936, "\x83\x41", 0, 2},                // trail in the letter range
        {936, "\x83\x5C", 0, 2},                // trail 0x5C
        {936, "\x83\x0A", 0, 2},                // any byte is a trail
        {936, "a\x83", 1, 1},                   // lead at the very end
        {936, "\x80", 0, 1},
        {936, "\xFF\x41", 0, 1},
        {932, "\x81\x5C", 0, 2},
        {932, "\xE0\x40", 0, 2},
        {932, "\xFC\x40", 0, 2},
        {932, "\xA1\x41", 0, 1},                // half-width katakana range
        {932, "\xDF\x41", 0, 1},
        {932, "\xFD\x41", 0, 1},
        {949, "\xB0\xA1", 0, 2},
        {950, "\xA4\x5C", 0, 2},
        {1252, "\xC9\xC9", 0, 1},
    };
    for (const LengthCase& c : cases) {
        Use(c.codepage);
        EXPECT_EQ(CharLength(c.text, c.pos), c.length)
            << c.codepage << " " << ::testing::PrintToString(c.text) << " at " << c.pos;
    }
}

struct CompareCase {
    unsigned int codepage;
    std::string a;
    std::string b;
    bool equal;
};

const std::vector<CompareCase>& CompareCases() {
    static const std::vector<CompareCase> cases = {
        {65001, "", "", true},
        {65001, "Key", "kEY", true},
        {65001, "abc", "abcd", false},
        {65001, "abcd", "abc", false},
        // Eight-byte blocks: only letters fold, not their neighbours.
        {65001, "AZAZAZAZAZ", "azazazazaz", true},
        {65001, "@@@@@@@@", "````````", false},
        {65001, "[[[[[[[[", "{{{{{{{{", false},
        {65001, "^^^^^^^^", "~~~~~~~~", false},
        {65001, "SectionNameLong1", "sectionnamelong2", false},
        {65001, "SectionNameLongName", "SECTIONNAMELONGNAME", true},
        {65001, "\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", true},      // été / ÉTÉ
        {65001, "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA8", false},     // été / étè
        {65001, "Stra\xC3\x9F" "e", "STRASSE", false},                 // simple mapping only
        {65001, "\xE2\x84\xAA", "k", true},                            // KELVIN SIGN
        {65001, "\xE2\x84\xAA", "K", true},
        {65001, "x\xE2\x84\xAAy", "XKY", true},
        {65001, "\xC4\xB0", "i", true},                                // İ
        {65001, "\xCE\xA3", "\xCF\x83", true},                         // Σ σ
        {65001, "\xCE\xA3", "\xCF\x82", false},                        // Σ ς
        {65001, "\xD0\x96\xD0\xB4", "\xD0\xB6\xD0\x94", true},         // Жд жД
        {65001, "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", true},         // Deseret
        {65001, "\xC3", "\xC3", true},                                 // invalid bytes
        {65001, "\xC3", "\xE3", false},
        {65001, "\xC3" "A", "\xC3" "a", true},
        {65001, "a\x80", "A\x80", true},
        {65001, "\xC3\x80", "\xC3\xA0", true},                         // À à
        {65001, "\xC0\x80", "\xC0\xA0", false},                        // overlongs: raw bytes
        {65001, "\xED\xA0\x80", "\xED\xA0\x80", true},
        {65001, "a\xE2\x82", "A\xE2\x82", true},
        {936, "Key", "KEY", true},
        {936, "\x83\x41", "\x83\x61", false},      // trail never folds
        {936, "\x83\x41" "B", "\x83\x41" "b", true},
        {936, "A\x83\x41", "a\x83\x41", true},
        {936, "\x83\x5C", "\x83\x5C", true},
        {936, "\xA3\xC1", "\xA3\xE1", false},      // full-width letters are units
        {936, "ab\x83", "AB\x83", true},           // lead at the end
        {936, "\xA1" "A", "\xA1" "a", false},      // 0xA1 leads in 936 ...
        {932, "\xA1" "A", "\xA1" "a", true},       // ... not in 932
        {932, "\x83\x41", "\x83\x61", false},
        {932, "\x81\x5C" "A", "\x81\x5C" "a", true},
        {932, "\xE0" "A", "\xE0" "a", false},
        {932, "abcdefgh\x83\x41", "ABCDEFGH\x83\x61", false},
        {949, "\xB0\x41x", "\xB0\x41X", true},
        {949, "\xB0\x41", "\xB0\x61", false},
        {950, "\xA4\x5C" "Z", "\xA4\x5C" "z", true},
        {950, "\xA4\x4B", "\xA4\x6B", false},
        {1252, "\xC9t\xC9", "\xE9T\xE9", true},
        {1252, "\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", true},
        {1252, "\xD7", "\xF7", false},             // × and ÷ are not letters
        {1252, "\xDF", "SS", false},
        {1252, "\xC0\xDE", "\xE0\xFE", true},
    };
    return cases;
}

TEST_F(CodePage, EqualsNoCaseAndFoldCaseAgree) {
    for (const CompareCase& c : CompareCases()) {
        Use(c.codepage);
        const std::string label = std::to_string(c.codepage) + " " +
                                  ::testing::PrintToString(c.a) + " vs " +
                                  ::testing::PrintToString(c.b);
        EXPECT_EQ(EqualsNoCase(c.a, c.b), c.equal) << label;
        EXPECT_EQ(EqualsNoCase(c.b, c.a), c.equal) << label << " (swapped)";
        EXPECT_EQ(FoldCase(c.a) == FoldCase(c.b), c.equal) << label << " (folded)";
    }
}

// Every pair of ASCII bytes, alone, in a whole eight-byte word and in a word
// plus a tail: only letters fold, in every code page.
TEST_F(CodePage, OnlyAsciiLettersFold) {
    auto lower = [](int c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    for (unsigned int codepage : {65001u, 936u, 1252u}) {
        Use(codepage);
        for (int x = 0; x < 128; ++x) {
            for (int y = 0; y < 128; ++y) {
                const bool expected = lower(x) == lower(y);
                for (std::size_t length : {1, 8, 9}) {
                    const std::string a(length, static_cast<char>(x));
                    std::string b = a;
                    b[length - 1] = static_cast<char>(y);
                    ASSERT_EQ(EqualsNoCase(a, b), expected) << codepage << " " << x << " " << y;
                }
            }
        }
    }
}

// Random strings built from fragments that are hard in each code page:
// folded forms must be equal exactly when the comparison says so.
TEST_F(CodePage, FoldCaseMatchesEqualsNoCaseOnRandomText) {
    struct Alphabet {
        unsigned int codepage;
        std::vector<std::string> pieces;
    };
    const std::vector<Alphabet> alphabets = {
        {65001, {"a", "A", "k", "K", "\xE2\x84\xAA", "\xC3\xA9", "\xC3\x89", "\xC3", "\x80",
                 "\xE2\x82", "\xCE\xA3", "\xCF\x83", "\xCF\x82", "\xC4\xB0", "i", "\xF0\x9F"}},
        {936, {"a", "A", "\x83", "\x83\x41", "\x83\x61", "\\", "\xA3\xC1", "\x80", "\xFF"}},
        {932, {"a", "A", "\x81", "\x81\x5C", "\xA1", "\xB1", "\x83\x41", "\x83\x61", "\\"}},
        {1252, {"a", "A", "\xC9", "\xE9", "\x8A", "\x9A", "\xD7", "\xF7", "\xDF"}},
    };
    std::mt19937 random(12345);
    for (const Alphabet& alphabet : alphabets) {
        Use(alphabet.codepage);
        std::uniform_int_distribution<std::size_t> pick(0, alphabet.pieces.size() - 1);
        std::uniform_int_distribution<int> length(0, 4);
        int equalPairs = 0;
        for (int round = 0; round < 20000; ++round) {
            std::string a;
            std::string b;
            for (int n = length(random); n > 0; --n) a += alphabet.pieces[pick(random)];
            for (int n = length(random); n > 0; --n) b += alphabet.pieces[pick(random)];
            const bool equal = EqualsNoCase(a, b);
            equalPairs += equal;
            ASSERT_EQ(FoldCase(a) == FoldCase(b), equal)
                << alphabet.codepage << " " << ::testing::PrintToString(a) << " vs "
                << ::testing::PrintToString(b);
            ASSERT_TRUE(EqualsNoCase(a, FoldCase(a))) << ::testing::PrintToString(a);
        }
        EXPECT_GT(equalPairs, 100) << "the alphabet should produce equal pairs";
    }
}

// The C library's towlower in its UTF-8 locale is an independent source of
// the simple lowercase mapping (the same Unicode version on Debian 12).
TEST_F(CodePage, Utf8FoldingMatchesTheCLibraryForEveryCodePoint) {
    if (sizeof(wint_t) < 4) GTEST_SKIP() << "wint_t cannot hold every code point";
    const std::string saved = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
    int mismatches = 0;
    for (char32_t cp = 0; cp < 0x110000; ++cp) {
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        const std::string lower = Utf8(static_cast<char32_t>(std::towlower(static_cast<wint_t>(cp))));
        if (FoldCase(Utf8(cp)) != lower && ++mismatches <= 10) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(cp);
        }
    }
    std::setlocale(LC_CTYPE, saved.c_str());
    EXPECT_EQ(mismatches, 0);
}

struct FindCharCase {
    unsigned int codepage;
    std::string text;
    char c;
    std::size_t from;
    std::size_t expected;
};

TEST_F(CodePage, FindCharSkipsTrailBytes) {
    const std::vector<FindCharCase> cases = {
        {65001, "a=b=c", '=', 0, 1},
        {65001, "a=b=c", '=', 2, 3},
        {65001, "a=b", '=', 9, npos},
        {65001, "\xC3\xA9=", '=', 0, 2},
        {65001, "\xC3\xA9\xA9", '\xA9', 0, 2},       // the stray byte, not the trail
        {65001, "\xC3\xA9", '\xC3', 0, npos},        // first byte of a longer character
        {65001, "x\xC3", '\xC3', 0, 1},              // ... but alone it is one
        {936, "\x83\x5C\\", '\\', 0, 2},
        {936, "\x83\x41" "A", 'A', 0, 2},
        {936, "\x83\x83\x83\x5C", '\\', 0, npos},   // 83 83 | 83 5C
        {936, "\x83\x83\x5C", '\\', 0, 2},          // 83 83 | 5C
        {936, "a\x83\x5C" "b\x83\x5C\\", '\\', 0, 6},
        {936, "ab\x83", '\x83', 0, 2},               // a lead byte alone at the end
        {936, "\x83\x83" "a", '\x83', 0, npos},
        {932, "\x81\x5C\\", '\\', 0, 2},
        {932, "\xB1\\", '\\', 0, 1},                 // 0xB1 is no lead in 932
        {936, "\xB1\\", '\\', 0, npos},              // but is one in 936
        {1252, "\xC9=\xC9", '=', 0, 1},
    };
    for (const FindCharCase& c : cases) {
        Use(c.codepage);
        EXPECT_EQ(FindChar(c.text, c.c, c.from), c.expected)
            << c.codepage << " " << ::testing::PrintToString(c.text) << " for "
            << ::testing::PrintToString(std::string(1, c.c));
    }
}

struct FindSubstringCase {
    unsigned int codepage;
    std::string text;
    std::string needle;
    std::size_t from;
    std::size_t expected;
};

TEST_F(CodePage, FindSubstringStartsOnlyOnBoundaries) {
    const std::vector<FindSubstringCase> cases = {
        {65001, "caf\xC3\xA9", "\xC3\xA9", 0, 3},
        {65001, "abcabc", "bc", 2, 4},
        {65001, "abc", "", 2, 2},
        {65001, "abc", "", 4, npos},
        {65001, "abc", "abcd", 0, npos},
        {65001, "\xE2\x82\xAC", "\x82\xAC", 0, npos},    // inside a character
        {65001, "\xC3\xA9\xA9", "\xA9", 0, 2},           // a stray continuation byte
        {65001, "\xE2\x82" "A", "\x82" "A", 0, 1},      // truncated: both bytes stand alone
        {936, "\x83\x41\x42", "AB", 0, npos},
        {936, "\x83\x41" "AB", "AB", 0, 2},
        {936, "\x83\x41" "A\x83\x41", "A\x83", 0, 2},
        {936, "\x83\x83\x41\x41", "\x83\x41", 0, npos},  // 83 83 | 41 | 41
        {936, "\x83\x83\x83\x41", "\x83\x41", 0, 2},
        {932, "\x83\x5C\\n", "\\n", 0, 2},
        {932, "\x83\x5Cn\\n", "\\n", 0, 3},
        {1252, "\xC9\xC9x", "\xC9x", 0, 1},
    };
    for (const FindSubstringCase& c : cases) {
        Use(c.codepage);
        EXPECT_EQ(FindSubstring(c.text, c.needle, c.from), c.expected)
            << c.codepage << " " << ::testing::PrintToString(c.text) << " for "
            << ::testing::PrintToString(c.needle);
    }
}

// A megabyte of double-byte characters whose trail bytes all look like the
// target: the search must reject each and still finish promptly (a search
// that re-steps from the start for every candidate would not).
TEST_F(CodePage, DoubleByteSearchesScaleToLargeText) {
    Use(936);
    std::string text;
    for (int i = 0; i < 500000; ++i) text += "\x83\x5C";
    text += "\\n";
    EXPECT_EQ(FindChar(text, '\\'), 1000000u);
    EXPECT_EQ(FindSubstring(text, "\\n"), 1000000u);
    EXPECT_EQ(FindSubstring(text, "\x5C\x83"), npos);
}

struct CopyCase {
    unsigned int codepage;
    std::string source;
    std::size_t count;
    std::string expected;
};

TEST_F(CodePage, CopyCountedNeverCutsACharacter) {
    const std::vector<CopyCase> cases = {
        {65001, "abc", 10, "abc"},
        {65001, "abc", 0, ""},
        {65001, "a\xC3\xA9", 2, "a"},
        {65001, "a\xC3\xA9", 3, "a\xC3\xA9"},
        {65001, "\xE2\x82\xAC", 2, ""},
        {65001, "\xE2\x82" "A", 1, "\xE2"},    // a truncated sequence is no character
        {936, "ab\x83\x41", 3, "ab"},
        {936, "ab\x83\x41", 4, "ab\x83\x41"},
        {936, "\x83\x83\x83\x41", 3, "\x83\x83"},
        {936, "\x83\x41\x41", 2, "\x83\x41"},
        {936, "ab\x83", 8, "ab\x83"},                // a lead byte at the end stands alone
        {932, "\xB1\x83\x5C", 2, "\xB1"},
        {1252, "\xC9\xC9\xC9", 2, "\xC9\xC9"},
    };
    for (const CopyCase& c : cases) {
        Use(c.codepage);
        std::vector<char> dest(c.count + 1, 'X');
        const std::size_t copied = CopyCounted(dest.data(), c.source, c.count);
        EXPECT_EQ(copied, c.expected.size()) << ::testing::PrintToString(c.source);
        EXPECT_EQ(std::string(dest.data()), c.expected) << ::testing::PrintToString(c.source);
    }
}

}  // namespace
