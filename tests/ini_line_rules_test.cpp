// The one rule of what an INI line can carry names the part and the fault,
// which SaveIni acts on and the tool reports.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "formats/ini_line_rules.h"
#include "tests/code_page_scope.h"

namespace {

using namespace std::string_literals;
using vevore::IniFault;
using vevore::IniPart;

TEST(IniLineRules, NamesThePartAndTheFault) {
    vevore_test::CodePageScope scope(936);
    ASSERT_TRUE(scope.Selected());
    struct Case {
        std::string section, key, value;
        IniPart part;
        IniFault fault;
    };
    const Case cases[] = {
        {"S\r", "k", "v", IniPart::kSectionName, IniFault::kLineBreak},
        {"S\0"s, "k", "v", IniPart::kSectionName, IniFault::kZeroByte},
        {"S\x81", "k", "v", IniPart::kSectionName, IniFault::kLoneLeadByte},
        {"\x1AS", "k", "v", IniPart::kSectionName, IniFault::kEdgeBlank},
        {"S", "k\n", "v", IniPart::kKeyName, IniFault::kLineBreak},
        {"S", "k ", "v", IniPart::kKeyName, IniFault::kEdgeBlank},
        {"S", "c=d", "v", IniPart::kKeyName, IniFault::kEquals},
        {"S", "[x]", "v", IniPart::kKeyName, IniFault::kHeaderOrComment},
        {"S", ";e", "v", IniPart::kKeyName, IniFault::kHeaderOrComment},
        {"S", "k", "\0v"s, IniPart::kValue, IniFault::kZeroByte},
        {"S", "k", "a\r\nb", IniPart::kValue, IniFault::kLineBreak},
        {"S", "k", "v\x81", IniPart::kValue, IniFault::kLoneLeadByte},
        // The section's fault comes first, then the key's.
        {"S\n", "=", "\0"s, IniPart::kSectionName, IniFault::kLineBreak},
        {"S", "=", "\0"s, IniPart::kKeyName, IniFault::kEquals},
    };
    for (const Case& c : cases) {
        const auto problem = vevore::WhyIniCannotHold(c.section, c.key, c.value);
        ASSERT_TRUE(problem.has_value()) << c.section << " " << c.key << " " << c.value;
        EXPECT_EQ(problem->part, c.part) << c.section << " " << c.key << " " << c.value;
        EXPECT_EQ(problem->fault, c.fault) << c.section << " " << c.key << " " << c.value;
    }
    // Blanks inside names, blanks at a value's ends (trimmed, as documented),
    // "]" in a section, "=" and ";" in a value, a lead byte paired with "]".
    for (const auto& ok : {std::array<std::string, 3>{"a b", "k 7", " v "},
                           std::array<std::string, 3>{"[A]", "#k", "a=b;c"},
                           std::array<std::string, 3>{"S\x81]", "k\x81[", "\x81="},
                           std::array<std::string, 3>{"", "k", "v"}}) {
        EXPECT_FALSE(vevore::WhyIniCannotHold(ok[0], ok[1], ok[2]).has_value()) << ok[0] << ok[1];
    }
}

}  // namespace
