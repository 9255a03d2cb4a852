// Save's quick test for text written as it is: the sixteen-byte form must
// answer as the byte loop does, whatever lies in the string's storage past
// its end, and a text it calls plain must be one the escaping leaves alone.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "formats/xml_escape.h"
#include "formats/xml_plain_text.h"

namespace {

TEST(XmlPlainText, SixteenBytesAtATimeAnswersAsTheByteLoop) {
    // Bytes at the edges of the plain range, and the escaped ones.
    static const char kBytes[] = {'a', 'Z', '\x01', '\x7F', '\0', '\x80', '\xFF',
                                  '&', '<', '>', '"', '\'', ' '};
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        const std::size_t length = random() % 48;
        std::string text;
        // Some strings keep spare storage, filled with a byte that is not
        // plain and then cut off: the test must not see it.
        if (random() % 2 == 0) text.reserve(length + random() % 20);
        for (std::size_t i = 0; i < length; ++i) {
            text += random() % 6 == 0 ? kBytes[random() % sizeof kBytes] : 'x';
        }
        const std::size_t kept = text.size();
        text.append(text.capacity() - text.size(), '&');
        text.resize(kept);
        SCOPED_TRACE(testing::PrintToString(text));
        const bool plain = vevore::IsPlainXmlText(text);
        EXPECT_EQ(plain, vevore::IsPlainXmlTextByteByByte(text));
        if (!plain) continue;
        for (bool unicode : {false, true}) {
            std::string escaped;
            EXPECT_TRUE(vevore::AppendXmlEscaped(escaped, text, unicode));
            EXPECT_EQ(escaped, text);
        }
    }
}

}  // namespace
