// The scan's block-wise primitives, in their SSE2 and eight-byte forms,
// against plain byte loops: a delimiter or line break at every position of
// a block and of the tail that no block covers.
#include <functional>
#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "xml/xml_scan.h"

namespace {

using vevore::xml::BlankLineBreaksAndTabs;
using vevore::xml::BlankLineBreaksAndTabsByWords;
using vevore::xml::NextDelimiter;
using vevore::xml::NextDelimiterByWords;

std::size_t NextDelimiterByBytes(std::string_view text, std::size_t from) {
    for (; from < text.size(); ++from) {
        if (text[from] == '<' || text[from] == '>') return from;
    }
    return text.size();
}

std::string BlankedByBytes(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// Sparse texts of every length up to a few blocks, mostly bytes that are
// neither delimiters nor line breaks, with neighbours of both (";", "=",
// "\v", "\f", "\xBC" = '<' | 0x80) that a wrong mask would take for them.
std::string RandomText(std::mt19937& random, std::size_t size) {
    const std::string common = "ab ;=\v\f\xBC\xBE\x89\x8A\x8D";
    const std::string rare = "<>\t\n\r";
    std::string text(size, ' ');
    for (char& c : text) c = random() % 8 == 0 ? rare[random() % rare.size()] : common[random() % common.size()];
    return text;
}

TEST(XmlScan, NextDelimiterFindsTheFirstLessOrGreaterFromEveryStart) {
    std::mt19937 random(7);
    using Search = std::function<std::size_t(std::string_view, std::size_t)>;
    const Search searches[] = {NextDelimiter, NextDelimiterByWords};
    for (int round = 0; round < 400; ++round) {
        const std::string text = RandomText(random, round % 70);
        for (std::size_t from = 0; from <= text.size() + 1; ++from) {
            for (const Search& search : searches) {
                ASSERT_EQ(search(text, from), NextDelimiterByBytes(text, from))
                    << "text \"" << text << "\" from " << from;
            }
        }
    }
}

TEST(XmlScan, BlankingChangesOnlyTabsLineFeedsAndCarriageReturns) {
    std::mt19937 random(11);
    for (int round = 0; round < 400; ++round) {
        const std::string text = RandomText(random, round % 70);
        std::string blocks = text;
        BlankLineBreaksAndTabs(blocks);
        std::string words = text;
        BlankLineBreaksAndTabsByWords(words.data(), words.size());
        ASSERT_EQ(blocks, BlankedByBytes(text)) << text;
        ASSERT_EQ(words, BlankedByBytes(text)) << text;
        // A copy blanked in pieces is blanked alike, across piece ends too.
        ASSERT_EQ(vevore::xml::CopyBlanked(text), BlankedByBytes(text)) << text;
    }
    const std::string large = RandomText(random, 200 * 1000);
    EXPECT_EQ(vevore::xml::CopyBlanked(large), BlankedByBytes(large));
}

}  // namespace
