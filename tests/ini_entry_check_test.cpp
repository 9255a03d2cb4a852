// The save's quick entry check against the rule that explains a refusal:
// IniEntryCanHold(key, value) == !WhyIniEntryCannotHold(key, value).
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "formats/ini_line_rules.h"
#include "tests/code_page_scope.h"

namespace {

// Every byte that a rule looks at, with ordinary ones and lead bytes.
const char kBytes[] = {'a', 'Z', '0', ' ', '\t', '\r', '\n', '\0', '=', '[', ';', '\x1A', '\v',
                       '\x81', '\xE0', '\xFE', '\x40', '\xC3', '\xA9', '.', '\f'};

std::string RandomText(std::mt19937& random) {
    std::string text(random() % 12, 'a');
    for (char& c : text) {
        // Mostly ordinary bytes, so that many entries pass and the two forms
        // are compared on both answers.
        c = random() % 4 == 0 ? kBytes[random() % sizeof kBytes] : static_cast<char>('a' + random() % 26);
    }
    return text;
}

TEST(IniEntryCheck, QuickCheckAgreesWithTheExplainedRule) {
    for (unsigned int codepage : {65001u, 936u, 932u, 1252u}) {
        vevore_test::CodePageScope scope(codepage);
        ASSERT_TRUE(scope.Selected());
        std::mt19937 random(codepage);
        int passed = 0;
        for (int i = 0; i < 100000; ++i) {
            const std::string key = RandomText(random);
            const std::string value = RandomText(random);
            const bool quick = vevore::IniEntryCanHold(key, value);
            ASSERT_EQ(quick, !vevore::WhyIniEntryCannotHold(key, value))
                << codepage << " [" << key << "] [" << value << "]";
            passed += quick ? 1 : 0;
        }
        EXPECT_GT(passed, 1000) << codepage;
    }
}

}  // namespace
