// FindRawValues finds the values' ends during the name scan; it must cut
// exactly what a lookup by position and RawValueAt would cut.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>

#include "tests/xml_test_util.h"
#include "xml/xml_attribute.h"

namespace {

TEST(XmlRawValues, AgreeWithLookupByPositionOnRandomAttributeText) {
    const std::string pieces[] = {"a", "b", "ab", "=", "\"", " ", "\t", "&amp;", "\x81",
                                  "\xC4\x80", "a=\"", "b=\"x\" ", "a=x", " ab=\"\""};
    constexpr std::size_t kPieces = sizeof pieces / sizeof pieces[0];
    // Repeated, empty and quote-holding names, and more than one group of names.
    const std::string_view names[] = {"a", "b", "ab", "", "a=\"", "a", "b", "\x81", "ab", "x"};
    constexpr std::size_t kNames = sizeof names / sizeof names[0];
    std::mt19937 random(11);
    for (const unsigned int codePage : {65001u, 1252u, 936u}) {
        xml_test::CodePageScope scope(codePage);
        ASSERT_TRUE(scope.Selected());
        for (int round = 0; round < 4000; ++round) {
            std::string text;
            for (int n = static_cast<int>(random() % 12); n > 0; --n) text += pieces[random() % kPieces];
            std::size_t positions[kNames];
            vevore::xml::FindAttributes(text, names, kNames, positions);
            std::string_view values[kNames];
            vevore::xml::FindRawValues(text, names, kNames, values);
            for (std::size_t i = 0; i < kNames; ++i) {
                const std::string_view expected =
                    vevore::xml::RawValueAt(text, positions[i], names[i].size());
                ASSERT_EQ(values[i], expected) << codePage << " [" << text << "] " << names[i];
                // A range of the text itself, not a copy.
                if (!expected.empty()) {
                    ASSERT_EQ(values[i].data(), expected.data());
                }
            }
        }
    }
}

}  // namespace
