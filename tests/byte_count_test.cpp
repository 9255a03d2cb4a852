// The word-at-a-time byte count against std::count, at every alignment and
// length around the word and lane-flush boundaries, with bytes that differ
// from the one counted only in a bit or two (the cases a carry would
// confuse).
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "formats/byte_count.h"

namespace {

TEST(CountByte, AgreesWithStdCount) {
    const char kBytes[] = {'=', '<', '>', '\x3C', '\xBD', '\x7D', '\0', '\xFF', '\x80', 'a'};
    std::mt19937 random(11);
    std::string text;
    for (int i = 0; i < 4200; ++i) text += kBytes[random() % sizeof kBytes];
    for (char counted : {'=', '\0', '\xFF', '\x80'}) {
        for (std::size_t offset = 0; offset < 9; ++offset) {
            for (std::size_t length : {0, 1, 7, 8, 9, 63, 2039, 2040, 2041, 2047, 4100}) {
                const std::string_view part = std::string_view(text).substr(offset, length);
                ASSERT_EQ(vevore::CountByte(part, counted),
                          static_cast<std::size_t>(std::count(part.begin(), part.end(), counted)))
                    << "offset " << offset << " length " << length;
            }
        }
    }
    // Every byte a match: each lane reaches its 255 before the flush.
    const std::string all(5000, '=');
    EXPECT_EQ(vevore::CountByte(all, '='), all.size());
}

}  // namespace
