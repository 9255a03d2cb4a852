// WhyNotStorable (vevore/storable_entry.h): the first reason, in its order,
// why an entry would not come back from a file of each form.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <vevore/vevore.h>

#include "tests/code_page_scope.h"

namespace {

using vevore::EntryFault;
using vevore::EntryPart;
using vevore::FileForm;

struct StorableCase {
    FileForm form;
    unsigned codepage;
    std::string section, key, value;
    std::optional<EntryPart> part;  // nothing: storable
    EntryFault fault;
};

constexpr FileForm kIni = FileForm::kIni;
constexpr FileForm kXml = FileForm::kXmlProfile;
constexpr auto kNone = std::nullopt;

TEST(WhyNotStorable, GivesTheFirstReasonInItsOrder) {
    using namespace std::string_literals;
    const StorableCase cases[] = {
        {kIni, 65001, "S", "k", "v", kNone, EntryFault::kEmpty},
        {kXml, 65001, "S", "k", "a b;c=d", kNone, EntryFault::kEmpty},
        // an empty part comes before every other fault, of any part
        {kIni, 65001, "S\n", "", "v", EntryPart::kKeyName, EntryFault::kEmpty},
        {kXml, 65001, "S", "k", "", EntryPart::kValue, EntryFault::kEmpty},
        // then the parts in order, each part's faults in order
        {kIni, 65001, " S", "k\n", "v", EntryPart::kSectionName, EntryFault::kEdgeBlank},
        {kIni, 65001, "S", "k=\n", "v", EntryPart::kKeyName, EntryFault::kLineBreak},
        {kIni, 65001, "S", "[k", "v", EntryPart::kKeyName, EntryFault::kHeaderOrComment},
        {kIni, 65001, "S", ";k", "v", EntryPart::kKeyName, EntryFault::kHeaderOrComment},
        {kIni, 65001, "S", "a=b", "v", EntryPart::kKeyName, EntryFault::kEquals},
        {kIni, 65001, "S", "k", "v\0w"s, EntryPart::kValue, EntryFault::kZeroByte},
        {kIni, 65001, "S", "k", "v ", EntryPart::kValue, EntryFault::kEdgeBlank},
        {kIni, 932, "S", "k", "v\x81", EntryPart::kValue, EntryFault::kLoneLeadByte},
        {kIni, 65001, "S", "k", "v\x81", kNone, EntryFault::kEmpty},
        {kIni, 65001, "S", "k\t", "v", EntryPart::kKeyName, EntryFault::kEdgeBlank},
        // XML keeps what INI cannot, but reads line breaks and tabs as blanks
        {kXml, 65001, " S", "[a=b", "v ", kNone, EntryFault::kEmpty},
        {kXml, 65001, "S", "k\tj", "v\r", EntryPart::kKeyName, EntryFault::kTab},
        {kXml, 65001, "S", "k", "v\r", EntryPart::kValue, EntryFault::kLineBreak},
        {kXml, 936, "S\x81", "k", "v", EntryPart::kSectionName, EntryFault::kLoneLeadByte},
        {kXml, 65001, "S", "k\0"s, "v", EntryPart::kKeyName, EntryFault::kZeroByte},
    };
    for (const StorableCase& c : cases) {
        vevore_test::CodePageScope scope(c.codepage);
        ASSERT_TRUE(scope.Selected());
        const auto problem = vevore::WhyNotStorable(c.form, c.section, c.key, c.value);
        const std::string shown = "[" + c.section + "] " + c.key + "=" + c.value;
        ASSERT_EQ(problem.has_value(), c.part.has_value()) << shown;
        if (!problem) continue;
        EXPECT_EQ(problem->part, *c.part) << shown;
        EXPECT_EQ(problem->fault, c.fault) << shown;
    }
}

}  // namespace
