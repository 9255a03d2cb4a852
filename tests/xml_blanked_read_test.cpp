// The read that blanks each piece as it arrives against the plain order:
// the whole text read, then blanked. UTF-16 bytes must not be blanked before
// their conversion (0x09, 0x0A and 0x0D are halves of other code units
// there), a mark in an ANSI reading stays bytes to skip, and pieces past
// the first are blanked as well.
#include <string>

#include <gtest/gtest.h>
#include <vevore/vevore.h>

#include "tests/xml_test_util.h"
#include "xml/xml_file_text.h"
#include "xml/xml_scan.h"

namespace {

TEST(XmlBlankedRead, GivesTheTextReadThenBlanked) {
    xml_test::ScratchFolder folder;
    std::string large;  // several pieces of the read
    while (large.size() < 600 * 1000) large += "<k n=\"1\"/>\r\n\t";
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"ansi", "<a>\r\n\t<b x=\"1\"/>\n</a>\t"},
        {"ansi-large", large + std::string("\0\t\n", 3) + large},
        {"marked-utf16", std::string("\xFF\xFE<\0\t\0\n\0\x0A\x0D\x09\x0A\r\0", 14)},
        {"unmarked-utf16", std::string("<\0\t\0\x0D\x09\n\0", 8)},
        {"mark-then-ansi", "\xFF\xFE\t<a>\r\n</a>"},
        {"one-byte", "\t"},
    };
    const CXmlParser::ENCODING encodings[] = {CXmlParser::ENCODING_AUTO, CXmlParser::ENCODING_ANSI,
                                              CXmlParser::ENCODING_UNICODE};
    for (const Case& c : cases) {
        const std::string path = folder.File(c.name);
        xml_test::WriteFileBytes(path, c.bytes);
        for (const CXmlParser::ENCODING encoding : encodings) {
            std::string expected = "stale";
            ASSERT_TRUE(vevore::xml::ReadFileText(path.c_str(), encoding, expected)) << c.name;
            vevore::xml::BlankLineBreaksAndTabs(expected);
            std::string blanked = "stale";
            ASSERT_TRUE(vevore::xml::ReadBlankedFileText(path.c_str(), encoding, blanked)) << c.name;
            EXPECT_TRUE(blanked == expected) << c.name << " in encoding " << encoding;
        }
    }
    std::string text = "stale";
    EXPECT_FALSE(vevore::xml::ReadBlankedFileText(folder.File("missing").c_str(),
                                                  CXmlParser::ENCODING_AUTO, text));
    EXPECT_TRUE(text.empty());
}

}  // namespace
