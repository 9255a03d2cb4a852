// The INI reader's rules, each with its example, as a table of cases.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/codepage.h"
#include "tests/code_page_scope.h"
#include "formats/ini_reader.h"
#include "tests/ini_test_util.h"

namespace {

using namespace std::string_literals;

// Records what the reader passes on as "[section]" and "'key'='value'".
class Recorder : public vevore::IniVisitor {
public:
    void OnSection(std::string_view name) override {
        Add("[" + std::string(name) + "]");
    }
    void OnEntry(std::string_view key, std::string_view value) override {
        Add("'" + std::string(key) + "'='" + std::string(value) + "'");
    }
    std::string text;

private:
    // Puts "|" between items but not before the first, so a whole reading compares as one string,
    // such as "[A]|'x'='1'". The quotes make blanks left at the ends of a key or value visible.
    void Add(const std::string& item) { text += (text.empty() ? "" : "|") + item; }
};

// Reads under the code page in force at the time of the call, so a test whose result depends on it
// must hold a CodePageScope around this.
std::string Read(std::string_view bytes) {
    Recorder recorder;
    vevore::ReadIni(bytes, recorder);
    return recorder.text;
}

using vevore_test::CodePageScope;

using ini_test::Utf16;

// The text is a std::string, not a C string, because some cases contain zero bytes. The rule is
// printed when its case fails.
struct RuleCase {
    const char* rule;
    std::string text;
    std::string expected;
};

// Rules that involve only ASCII text: they hold in every code page, so each
// runs under UTF-8, a single-byte and a double-byte code page (the two
// scanners of the reader).
const std::vector<RuleCase>& AsciiRules() {
    // Two cases give nothing for less plain reasons. UTF-16LE without a mark is read byte by byte,
    // so the zero byte after "[" ends the name at once, and an empty name hides the entries. After
    // a second UTF-8 mark the line no longer starts with "[", so x=1 stands before any header.
    static const std::vector<RuleCase> cases = {
        {"line ends: CR LF, LF, CR, LF CR, blank lines, no final break",
         "[A]\r\nw=1\nx=2\ry=3\n\rz=4\r\n\r\n\n\nlast=5", "[A]|'w'='1'|'x'='2'|'y'='3'|'z'='4'|'last'='5'"},
        {"CR-only text stays one line per CR", "[A]\rx=1\ry=2\r", "[A]|'x'='1'|'y'='2'"},
        {"every blank trims, lines of blanks are skipped",
         " \t\v\f\x1a[A]\x1a \r\n \t \n\t\v k\x1a =\f v \x1a\r\n", "[A]|'k'='v'"},
        {"0x1C-0x1F are no blanks", "[A]\n\x1c" "k\x1f=\x1dv\x1e", "[A]|'\x1c" "k\x1f'='\x1dv\x1e'"},
        {"header name trimmed", "[ A ]\nk=1", "[A]|'k'='1'"},
        {"text after the last ] is ignored", "[A] tail\nk=1", "[A]|'k'='1'"},
        {"an entry after ] is not an entry", "[B]x=2\nk=1", "[B]|'k'='1'"},
        {"the name runs to the last ]", "[C]]\n[[A]]\nk=1", "[C]]|[[A]]|'k'='1'"},
        {"; inside a header is a name", "[;c]\nk=1", "[;c]|'k'='1'"},
        {"[ without ] is an ordinary line", "[A]\n[B\n[D=1\nk=[x]", "[A]|'[D'='1'|'k'='[x]'"},
        {"only a leading ; comments", "[A]\n;x=1\n  ;y=2\n#x=1\n//x=2\nrem x=3\nx=1 ;c",
         "[A]|'#x'='1'|'//x'='2'|'rem x'='3'|'x'='1 ;c'"},
        {"blanks around = go, inner ones stay", "[A]\n  k  =  v  \nk 7 = v 7", "[A]|'k'='v'|'k 7'='v 7'"},
        {"the first = splits", "[A]\na=b=c\npath=C:\\dir=1", "[A]|'a'='b=c'|'path'='C:\\dir=1'"},
        {"empty values and empty keys, every one kept", "[A]\nk=\n=v\n=w\n  =  ",
         "[A]|'k'=''|''='v'|''='w'|''=''"},
        {"quotes are not touched", "[A]\nd=\"x\"", "[A]|'d'='\"x\"'"},
        {"a line without = is not an entry", "[A]\njust text\nk=1", "[A]|'k'='1'"},
        {"a zero byte ends value, key and name",
         "[A\0B]\nx=a\0b\nz\0=3\n[\0]\nq=1"s, "[A]|'x'='a'|'z'='3'"},
        {"lines before the first header are ignored", "x=1\n;c\n[A]\ny=2", "[A]|'y'='2'"},
        {"a header with an empty name hides its entries", "[]\nx=1\n[ ]\ny=2\n[B]\nz=3",
         "[B]|'z'='3'"},
        {"a section named twice is passed on twice", "[A]\nx=1\n[B]\ny=1\n[a]\nx=2",
         "[A]|'x'='1'|[B]|'y'='1'|[a]|'x'='2'"},
        {"empty text", "", ""},
        {"a lone header", "[A]", "[A]"},
        {"UTF-16 without a mark yields nothing usable",
         Utf16(u"[A]\r\nx=1\r\n", false), ""},
        {"a second mark is an ordinary character", "\xEF\xBB\xBF\xEF\xBB\xBF[A]\nx=1", ""},
        {"UTF-16LE with its mark", "\xFF\xFE"s + Utf16(u"[A]\r\nx=1\r\ny=a\0b\r\n"s, false),
         "[A]|'x'='1'|'y'='a'"},
        {"UTF-16BE with its mark", "\xFE\xFF"s + Utf16(u"[A]\nx=1", true), "[A]|'x'='1'"},
        {"UTF-8 with its mark", "\xEF\xBB\xBF[A]\nx=1", "[A]|'x'='1'"},
    };
    return cases;
}

class IniReaderAsciiRules : public ::testing::TestWithParam<unsigned int> {};

TEST_P(IniReaderAsciiRules, EveryRuleGivesItsExample) {
    CodePageScope codepage(GetParam());
    ASSERT_TRUE(codepage.Selected());
    // EXPECT lets the remaining rules run after one fails, so a single run shows every rule that
    // is broken under this code page.
    for (const RuleCase& c : AsciiRules()) {
        EXPECT_EQ(Read(c.text), c.expected) << c.rule;
    }
}

INSTANTIATE_TEST_SUITE_P(CodePages, IniReaderAsciiRules, ::testing::Values(65001u, 1252u, 936u));

TEST(IniReaderDoubleByte, TrailBytesAreNeverDelimiters) {
    CodePageScope codepage(936);
    ASSERT_TRUE(codepage.Selected());
    // A lead byte takes whatever byte follows, even one such as a line break, "=" or a blank,
    // which lie below 0x40, where the trail bytes of 936 begin. In the first case "\x83\x5d" is
    // one character, so "[" has no "]" and the line has no "=". It is dropped, section A stays
    // current and k=1 goes to A.
    const std::vector<RuleCase> cases = {
        {"a ] trail byte ends no header", "[A]\n[\x83\x5d\nk=1", "[A]|'k'='1'"},
        {"a trail byte joins the next line", "[A]\nw=\x83\nx=1\ny=2", "[A]|'w'='\x83\nx=1'|'y'='2'"},
        {"a = trail byte splits nothing", "[A]\nk\x83=v=w", "[A]|'k\x83=v'='w'"},
        {"a blank trail byte is not trimmed", "[A]\nk=v\x83 \n[\x83 ]\nx=1",
         "[A]|'k'='v\x83 '|[\x83 ]|'x'='1'"},
        {"a blank trail byte before = stays in the key", "[A]\nk\x83 =v", "[A]|'k\x83 '='v'"},
        {"a lead byte at the very end stands alone", "[A]\nk=\x83", "[A]|'k'='\x83'"},
    };
    for (const RuleCase& c : cases) EXPECT_EQ(Read(c.text), c.expected) << c.rule;
}

TEST(IniReaderUtf8, TrailBytesOfUtf8AreOrdinaryText) {
    // In UTF-8 every byte of a multibyte character is 0x80 or higher, so none can be mistaken for
    // a delimiter or a blank. Text without a mark is taken to be in the code page already and
    // passes unconverted.
    CodePageScope codepage(65001);
    ASSERT_TRUE(codepage.Selected());
    // U+00A0 (no-break space) is not a blank; multibyte names pass unchanged.
    EXPECT_EQ(Read("[\xC3\xA9t\xC3\xA9]\n\xC2\xA0k=\xE4\xB8\xAD\xC2\xA0"),
              "[\xC3\xA9t\xC3\xA9]|'\xC2\xA0k'='\xE4\xB8\xAD\xC2\xA0'");
}

TEST(IniReaderEncoding, MarkedTextIsConvertedToTheCodePage) {
    {
        // The block ends this scope before UTF-8 is selected below, so the two selections never
        // overlap.
        CodePageScope codepage(1252);
        ASSERT_TRUE(codepage.Selected());
        // UTF-8 "é" and a character 1252 cannot hold.
        EXPECT_EQ(Read("\xEF\xBB\xBF[A]\nk=\xC3\xA9\xE4\xB8\xAD"), "[A]|'k'='\xE9?'");
        // The same two characters as in the UTF-8 text above: both marks must lead to the same
        // bytes, 0xE9 for the first and "?" for the one that 1252 lacks.
        EXPECT_EQ(Read("\xFF\xFE"s + Utf16(u"[A]\nk=\u00e9\u4e2d", false)), "[A]|'k'='\xE9?'");
        // Broken UTF-8 after the mark becomes "?", byte by byte; a four-byte
        // character and an encoded U+FFFD still decode whole.
        EXPECT_EQ(Read("\xEF\xBB\xBF[A]\nk=\xC3"), "[A]|'k'='?'");
        EXPECT_EQ(Read("\xEF\xBB\xBF[A]\nk=\xE4\xB8x\xC0\xAF\xF0\x9F\x98\x80\xEF\xBF\xBDy"),
                  "[A]|'k'='??x????y'");
    }
    CodePageScope codepage(65001);
    ASSERT_TRUE(codepage.Selected());
    // The last character is a surrogate pair in UTF-16. It must be joined into one four-byte UTF-8
    // character, not converted half by half.
    EXPECT_EQ(Read("\xFE\xFF"s + Utf16(u"[\u00c4]\nk=\U0001F600", true)),
              "[\xC3\x84]|'k'='\xF0\x9F\x98\x80'");
    // An odd last byte of UTF-16 text is dropped.
    EXPECT_EQ(Read("\xFF\xFE"s + Utf16(u"[A]\nk=v", false) + "x"), "[A]|'k'='v'");
}

TEST(IniReaderLimits, LongLinesAndManyLinesReadWhole) {
    const std::string value(3'000'000, 'v');
    // A value of three million bytes followed by 100000 sections tests the length of one line and
    // the number of lines in the same reading.
    std::string text = "[A]\nk=" + value + "\n";
    for (int i = 0; i < 100'000; ++i) text += "[S" + std::to_string(i) + "]\nk=1\n";
    Recorder recorder;
    vevore::ReadIni(text, recorder);
    EXPECT_EQ(recorder.text.substr(0, 10), "[A]|'k'='v");
    // "[A]|'k'='" takes up 9 characters, so the value starts at index 9 and its last v stands at 8
    // + value.size(). Finding the next section right behind that v shows that the value is neither
    // cut nor longer than it should be.
    EXPECT_EQ(recorder.text.find("v'|[S0]|'k'='1'"), 8 + value.size());
    // The last section and its entry are there, so the reading went on to the end of the text.
    EXPECT_NE(recorder.text.find("[S99999]|'k'='1'"), std::string::npos);
}

}  // namespace
