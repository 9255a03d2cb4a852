// The one UTF-8 decoder and encoder and the one UTF-16 packer (base/), at
// the edges of every range: what counts as a character, and what each
// caller makes of a byte that starts none (the code page conversion "?",
// the INI reader U+FFFD) and of a lone surrogate.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/utf16_units.h"
#include "base/utf8.h"
#include "base/utf8_utf16.h"
#include "platform/platform.h"
#include "tests/code_page_scope.h"

namespace {

struct Utf8Case {
    std::string bytes;
    std::u16string units;  // U+FFFD for each byte that starts no character
};

std::u16string WithQuestionMarks(std::u16string units) {
    for (char16_t& unit : units) {
        if (unit == u'\uFFFD') unit = u'?';
    }
    return units;
}

const std::vector<Utf8Case>& Utf8Cases() {
    static const std::vector<Utf8Case> cases = {
        {"A\x7F", u"A\x7F"},
        {"\x80", u"\uFFFD"},                                   // a continuation byte alone
        {"\xBF\xBF", u"\uFFFD\uFFFD"},
        {"\xC0\x80", u"\uFFFD\uFFFD"},                         // overlong U+0000
        {"\xC1\xBF", u"\uFFFD\uFFFD"},                         // overlong U+007F
        {"\xC2\x80", u"\u0080"},                               // the first of two bytes
        {"\xDF\xBF", u"\u07FF"},                               // the last of two bytes
        {"\xC2", u"\uFFFD"},                                   // cut short at the end
        {"\xC2" "A", u"\uFFFD" "A"},                           // cut short by ASCII
        {"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},               // overlong U+07FF
        {"\xE0\xA0\x80", u"\u0800"},
        {"\xED\x9F\xBF", u"\uD7FF"},                           // the last before the surrogates
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},               // encoded U+D800
        {"\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},               // encoded U+DFFF
        {"\xEE\x80\x80", u"\uE000"},
        {"\xEF\xBF\xBF", u"\uFFFF"},
        {"\xE2\x82", u"\uFFFD\uFFFD"},
        {"\xE2\x82" "A", u"\uFFFD\uFFFD" "A"},
        {"\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},     // overlong U+FFFF
        {"\xF0\x90\x80\x80", u"\U00010000"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},     // past U+10FFFF
        {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x9F\x98", u"\uFFFD\uFFFD\uFFFD"},
        {"\xF0\x9F\x98" "A", u"\uFFFD\uFFFD\uFFFD" "A"},
        {"\xFE\xFF", u"\uFFFD\uFFFD"},
        {"\xE2\x82\xAC\xF0\x9F\x98\x80\xC3", u"\u20AC\U0001F600\uFFFD"},
    };
    return cases;
}

TEST(Utf8Decoding, EachByteThatStartsNoCharacterIsOneUnit) {
    vevore_test::CodePageScope utf8(65001);
    for (const Utf8Case& c : Utf8Cases()) {
        const std::string shown = ::testing::PrintToString(c.bytes);
        EXPECT_EQ(vevore::Utf8ToUtf16(c.bytes, u'\uFFFD'), c.units) << shown;
        EXPECT_EQ(vevore::Utf8ToUtf16(c.bytes, u'?'), WithQuestionMarks(c.units)) << shown;
        // The platform's conversion of the code page, on either system.
        EXPECT_EQ(vevore::platform::AnsiToUtf16(c.bytes), WithQuestionMarks(c.units)) << shown;
    }
}

struct Utf16Case {
    std::u16string units;
    std::string utf8;  // "?" for each lone surrogate
};

TEST(Utf8Encoding, PairsBecomeOneCharacterAndLoneSurrogatesTheCallersChoice) {
    const std::vector<Utf16Case> cases = {
        {u"A\x7F", "A\x7F"},
        {u"\u0080\u07FF", "\xC2\x80\xDF\xBF"},
        {u"\u0800\uD7FF\uE000\uFFFF", "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
        {u"\U00010000\U0010FFFF", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
        {std::u16string(1, u'\xD800'), "?"},                          // high, at the end
        {std::u16string(1, u'\xDFFF'), "?"},                          // low, alone
        {std::u16string(u"\xDC00\xD800", 2), "??"},                   // the wrong order
        {std::u16string(u"\xD800" u"A\xDC00", 3), "?A?"},
        {std::u16string(u"\xDBFF\xDBFF\xDFFF", 3), "?\xF4\x8F\xBF\xBF"},  // the second pairs
    };
    vevore_test::CodePageScope utf8(65001);
    for (const Utf16Case& c : cases) {
        std::string replaced;
        for (const char ch : c.utf8) {
            if (ch == '?') replaced += "\xEF\xBF\xBD";
            else replaced += ch;
        }
        const std::string shown = ::testing::PrintToString(c.utf8);
        EXPECT_EQ(vevore::Utf16ToUtf8(c.units, '?'), c.utf8) << shown;
        EXPECT_EQ(vevore::Utf16ToUtf8(c.units, 0xFFFD), replaced) << shown;
        EXPECT_EQ(vevore::platform::Utf16ToAnsi(c.units), c.utf8) << shown;
    }
}

TEST(Utf16Packing, UnitsAndBytesInEitherOrder) {
    using vevore::ByteOrder;
    const std::u16string units = u"A\u00E9\U0001F600";
    const std::string little("A\0\xE9\0\x3D\xD8\x00\xDE", 8);
    const std::string big("\0A\0\xE9\xD8\x3D\xDE\x00", 8);
    std::string packed;
    vevore::AppendUnitBytes(units, ByteOrder::kLittleEndian, &packed);
    EXPECT_EQ(packed, little);
    packed.clear();
    vevore::AppendUnitBytes(units, ByteOrder::kBigEndian, &packed);
    EXPECT_EQ(packed, big);
    // An odd last byte is half a unit, and no unit.
    EXPECT_EQ(vevore::UnitsOfBytes(little + "x", ByteOrder::kLittleEndian), units);
    EXPECT_EQ(vevore::UnitsOfBytes(big + "x", ByteOrder::kBigEndian), units);
}

}  // namespace
