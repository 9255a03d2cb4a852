// Files larger than the pieces Load reads them in: every piece arrives, in
// order, and the text still ends at the first zero byte or zero code unit
// wherever it falls.
#include <string>

#include <gtest/gtest.h>
#include <vevore/vevore.h>

#include "tests/xml_test_util.h"

namespace {

// Distinct lines, so that a piece lost, repeated or out of order shows.
std::string LargeDocument(std::size_t minimumSize) {
    std::string text = "<root>\r\n";
    for (int n = 0; text.size() < minimumSize; ++n) {
        text += "\t<k n=\"" + std::to_string(n) + "\"/>\r\n";
    }
    return text + "</root>";
}

std::string Blanked(std::string text) {
    for (char& c : text) {
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

std::string Utf16Bytes(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

TEST(XmlFilePieces, LargeFilesLoadWholeAndEndAtTheFirstZero) {
    xml_test::ScratchFolder folder;
    const std::string document = LargeDocument(700 * 1000);
    const std::string cut = document.substr(0, 600 * 1000);
    struct Case {
        const char* name;
        std::string bytes;
        std::string source;
    };
    const Case cases[] = {
        {"ansi", document, Blanked(document)},
        {"ansi-zero-late", cut + std::string(1, '\0') + document, Blanked(cut)},
        {"utf16", Utf16Bytes(document), Blanked(document)},
        {"utf16-zero-late", Utf16Bytes(cut) + std::string(2, '\0') + Utf16Bytes(document).substr(2),
         Blanked(cut)},
    };
    for (const Case& c : cases) {
        const std::string path = folder.File(c.name);
        xml_test::WriteFileBytes(path, c.bytes);
        CXmlParser parser;
        ASSERT_EQ(parser.Load(path.c_str(), CXmlParser::ENCODING_AUTO), 1) << c.name;
        EXPECT_TRUE(parser.m_strSource == c.source) << c.name << ": " << parser.m_strSource.size()
                                                     << " bytes of " << c.source.size();
    }
}

}  // namespace
