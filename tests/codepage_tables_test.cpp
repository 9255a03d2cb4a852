// Both builds convert every character of the double-byte code pages and of
// 1252 as the Windows build did when it was recorded under wine
// (tests/data/codepage/<cp>.txt, written by maintainer/gen_codepage_tables.py):
// every UTF-16 unit but the surrogates, every byte, and every lead byte with
// each of the 256 bytes after it. The record lists where glibc's iconv
// differs, each checked by name, and digests of all the results, which
// catch any other change (a new glibc, a new wine, an override not applied).
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "platform/platform.h"
#include "tests/code_page_scope.h"
#include "tests/codepage_record.h"

namespace {

namespace platform = vevore::platform;
using vevore_test::CharacterBytes;
using vevore_test::IsLeadByte;
using vevore_test::kNoCharacter;
using vevore_test::ReadRecord;
using vevore_test::Record;
using vevore_test::RecordedRun;

// --- What the build does ------------------------------------------------------------

// FNV-1a (64 bits), as the generator computes it.
class Digest {
public:
    void Add(unsigned char byte) { value_ = (value_ ^ byte) * 0x100000001B3ull; }
    std::uint64_t Value() const { return value_; }

private:
    std::uint64_t value_ = 0xCBF29CE484222325ull;
};

bool IsSurrogate(unsigned int unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

std::string ToAnsi(unsigned int unit) {
    return platform::Utf16ToAnsi(std::u16string(1, static_cast<char16_t>(unit)));
}

// A character of the record's keys: one byte, or lead << 8 | trail.
std::u16string ToUtf16(unsigned int character) {
    return platform::AnsiToUtf16(CharacterBytes(character));
}

std::string HexBytes(const std::string& bytes) {
    std::string text;
    char digits[4];
    for (char c : bytes) {
        std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
        text += digits;
    }
    return text;
}

std::string HexUnits(const std::u16string& units) {
    std::string text;
    char digits[8];
    for (char16_t unit : units) {
        std::snprintf(digits, sizeof digits, "%04X ", static_cast<unsigned int>(unit));
        text += digits;
    }
    if (!text.empty()) text.pop_back();
    return text;
}

// Every unit but the surrogates, in order: each result's length, its bytes.
std::uint64_t ToAnsiDigest() {
    Digest digest;
    for (unsigned int unit = 0; unit <= 0xFFFF; ++unit) {
        if (IsSurrogate(unit)) continue;
        const std::string bytes = ToAnsi(unit);
        digest.Add(static_cast<unsigned char>(bytes.size()));
        for (char c : bytes) digest.Add(static_cast<unsigned char>(c));
    }
    return digest.Value();
}

// Every byte, then every lead byte with every byte after it: each result's
// length, its units as little-endian pairs of bytes.
std::uint64_t ToUtf16Digest() {
    Digest digest;
    auto add = [&](unsigned int character) {
        const std::u16string units = ToUtf16(character);
        digest.Add(static_cast<unsigned char>(units.size()));
        for (char16_t unit : units) {
            digest.Add(static_cast<unsigned char>(unit & 0xFF));
            digest.Add(static_cast<unsigned char>(unit >> 8));
        }
    };
    for (unsigned int byte = 0; byte < 256; ++byte) add(byte);
    for (unsigned int lead = 0; lead < 256; ++lead) {
        if (!IsLeadByte(lead)) continue;
        for (unsigned int trail = 0; trail < 256; ++trail) add(lead << 8 | trail);
    }
    return digest.Value();
}

// --- The tests --------------------------------------------------------------------

class CodePageTables : public ::testing::TestWithParam<unsigned int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(scope_.Selected());
        ASSERT_TRUE(ReadRecord(GetParam(), &record_))
            << "no record of code page " << GetParam() << " in " VEVORE_TEST_DATA_DIR;
    }

    vevore_test::CodePageScope scope_{GetParam()};
    Record record_;
};

TEST_P(CodePageTables, LeadBytesAreTheSystemsOwn) {
    for (unsigned int byte = 0; byte < 256; ++byte) {
        bool lead = false;
        for (const auto& range : record_.leads) lead |= byte >= range.first && byte <= range.second;
        EXPECT_EQ(IsLeadByte(byte), lead) << std::hex << byte;
    }
}

// What a unit becomes is one character of the library's stepping: a
// single byte is never a lead byte, two bytes are a lead and its trail.
// Otherwise the writers, which escape by characters, would pair a byte with
// the one after it.
TEST_P(CodePageTables, EveryUnitBecomesOneCharacter) {
    int mismatches = 0;
    for (unsigned int unit = 0; unit <= 0xFFFF; ++unit) {
        if (IsSurrogate(unit)) continue;
        const std::string bytes = ToAnsi(unit);
        const bool one = bytes.size() == 1 && !IsLeadByte(static_cast<unsigned char>(bytes[0]));
        const bool two = bytes.size() == 2 && IsLeadByte(static_cast<unsigned char>(bytes[0]));
        if (one || two) continue;
        if (++mismatches > 10) continue;
        ADD_FAILURE() << "U+" << std::hex << unit << ": " << HexBytes(bytes);
    }
    EXPECT_EQ(mismatches, 0);
}

// The first few mismatches are named; the count covers all of them.
TEST_P(CodePageTables, RecordedDifferencesFromGlibcConvertAsOnWindows) {
    int mismatches = 0;
    auto check = [&](const std::string& got, const std::string& expected, unsigned int key) {
        if (got == expected) return;
        if (++mismatches > 10) return;
        ADD_FAILURE() << std::hex << key << ": " << got << ", not " << expected;
    };
    for (const RecordedRun& run : record_.toAnsi) {
        for (unsigned int unit = run.first; unit <= run.last; ++unit) {
            const std::string expected = CharacterBytes(run.to + (unit - run.first));
            check(HexBytes(ToAnsi(unit)), HexBytes(expected), unit);
        }
    }
    for (const RecordedRun& run : record_.toUtf16) {
        for (unsigned int character = run.first; character <= run.last; ++character) {
            const std::u16string units = ToUtf16(character);
            if (run.to == kNoCharacter) {
                check(HexUnits(units.substr(0, 1)), "003F", character);
            } else {
                const char16_t unit = static_cast<char16_t>(run.to + (character - run.first));
                check(HexUnits(units), HexUnits(std::u16string(1, unit)), character);
            }
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// On a mismatch, maintainer/gen_codepage_tables.py (run with a Windows build)
// writes the record anew; its difference names the characters.
TEST_P(CodePageTables, EveryCharacterConvertsAsOnWindows) {
    EXPECT_EQ(ToAnsiDigest(), record_.toAnsiDigest) << "UTF-16 to code page " << GetParam();
    EXPECT_EQ(ToUtf16Digest(), record_.toUtf16Digest) << "code page " << GetParam() << " to UTF-16";
}

// Longer text converts as its characters do one at a time (the form the
// tables record): a character that is none becomes "?" and the conversion
// goes on at its next byte; a unit, or a surrogate pair, gives the bytes it
// gives alone. Random text, weighted to lead bytes, recorded differences
// and surrogates.
std::u16string ToUtf16ByCharacters(const std::string& text) {
    std::u16string out;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t length = vevore::CharLength(text, pos);
        const std::u16string alone = platform::AnsiToUtf16(text.substr(pos, length));
        if (length == 2 && alone.size() != 1) {
            out += u'?';
            pos += 1;
        } else {
            out += alone;
            pos += length;
        }
    }
    return out;
}

std::string ToAnsiByUnits(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool pair = IsSurrogate(text[i]) && text[i] < 0xDC00 && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        out += platform::Utf16ToAnsi(text.substr(i, pair ? 2 : 1));
        if (pair) ++i;
    }
    return out;
}

TEST_P(CodePageTables, TextConvertsAsItsCharactersAlone) {
    std::mt19937 random(GetParam());
    std::vector<unsigned int> interesting = {0x20, 0x22, 0x3C, 0x5C, 0x7E, 0x80, 0xA0, 0xFF};
    std::vector<unsigned int> interestingUnits = {0x3F, 0x5C, 0x80, 0xA5, 0x2212, 0xFF0D,
                                                  0x4E2D, 0xE000, 0xF8F0, 0xD800, 0xDC00};
    for (const RecordedRun& run : record_.toUtf16) {
        interesting.push_back(run.first >> 8);
        interesting.push_back(run.first & 0xFF);
        interestingUnits.push_back(run.to);
    }
    for (const RecordedRun& run : record_.toAnsi) interestingUnits.push_back(run.last);
    auto pick = [&](const std::vector<unsigned int>& from) {
        return from[std::uniform_int_distribution<std::size_t>(0, from.size() - 1)(random)];
    };
    for (int round = 0; round < 300; ++round) {
        std::string ansi;
        std::u16string units;
        for (int i = 0; i < 40; ++i) {
            const unsigned int kind = random() % 3;
            ansi.push_back(static_cast<char>(kind == 0 ? pick(interesting) : random() & 0xFF));
            units.push_back(static_cast<char16_t>(kind == 0 ? pick(interestingUnits) : random()));
        }
        EXPECT_EQ(platform::AnsiToUtf16(ansi), ToUtf16ByCharacters(ansi)) << HexBytes(ansi);
        EXPECT_EQ(HexBytes(platform::Utf16ToAnsi(units)), HexBytes(ToAnsiByUnits(units)));
    }
}

INSTANTIATE_TEST_SUITE_P(EachCodePage, CodePageTables,
                         ::testing::Values(932u, 936u, 949u, 950u, 1252u),
                         [](const auto& info) { return std::to_string(info.param); });

}  // namespace
