// The writer: the indented text of a tree, element by element.
#include <string>

#include <gtest/gtest.h>
#include <vevore/vevore.h>

#include "tests/xml_test_util.h"

namespace {

// The two declarations differ in the encoding name alone. What follows them is the same sequence
// of bytes for Generate(0) and Generate(1), so one body constant serves both checks.
const char kDeclaration8[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
const char kDeclaration16[] = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n";
// One tab per level and CRLF after each line. An element with text but no children stays on one
// line, and one with neither closes itself with "/>".
const char kProfileBody[] =
    "<profile>\r\n\t<section name=\"a\">\r\n\t\t<key name=\"k\" value=\"v\"/>\r\n\t</section>\r\n"
    "\t<note>hi</note>\r\n</profile>\r\n";

// The worked example's tree, built without the reader.
void BuildProfileTree(CXmlParser& parser) {
    CXmlElement* root = parser.GetRootElement();
    root->m_strName = "profile";
    // Attributes are handed over as one piece of text, quotes included, and nullptr stands for no
    // attributes or no text. The returned element serves as the parent of the next call.
    CXmlElement* section = parser.AddElement(root, "section", "name=\"a\"", nullptr);
    parser.AddElement(section, "key", "name=\"k\" value=\"v\"", nullptr);
    parser.AddElement(root, "note", nullptr, "hi");
}

TEST(XmlGenerate, WritesTheWorkedExampleByteForByte) {
    xml_test::TestParser parser;
    BuildProfileTree(parser);
    EXPECT_EQ(parser.Generate(0), std::string(kDeclaration8) + kProfileBody);
    EXPECT_EQ(parser.Generate(1), std::string(kDeclaration16) + kProfileBody);
    EXPECT_EQ(parser.m_nDepth, -1);
}

TEST(XmlGenerate, TextAndChildrenTogetherShareLines) {
    xml_test::TestParser parser;
    CXmlElement* root = parser.GetRootElement();
    root->m_strName = "a";
    root->m_strText = "x";
    parser.AddElement(root, "b", nullptr, nullptr);
    // The text follows the start tag with no line break, and the child then adds its usual
    // indentation and CRLF. That is why a tab stands between "x" and "<b/>".
    EXPECT_EQ(parser.Generate(0), std::string(kDeclaration8) + "<a>x\t<b/>\r\n</a>\r\n");
}

TEST(XmlGenerate, UnnamedElementsAndTheirSubtreesAreLeftOut) {
    xml_test::TestParser parser;
    EXPECT_EQ(parser.Generate(0), kDeclaration8);  // an unnamed root: the declaration alone

    parser.Parse("<a>1 > 0</a>");  // an unnamed child with text
    // The unnamed child writes nothing, yet it still counts as a child, so the root gets a start
    // and an end tag instead of "<a/>".
    EXPECT_EQ(parser.Generate(0), std::string(kDeclaration8) + "<a>\r\n</a>\r\n");

    CXmlElement* root = parser.GetRootElement();
    CXmlElement* unnamed = parser.GetFirstChild(root);
    parser.AddElement(unnamed, "hidden", nullptr, nullptr);
    parser.AddElement(root, "shown", nullptr, nullptr);
    EXPECT_EQ(parser.Generate(0), std::string(kDeclaration8) + "<a>\r\n\t<shown/>\r\n</a>\r\n");
}

TEST(XmlGenerate, CreateTagWritesOneSubtreeAtTheCurrentDepth) {
    xml_test::TestParser parser;
    BuildProfileTree(parser);
    CXmlElement* section = parser.GetFirstChild(parser.GetRootElement());
    std::string output = "replaced";
    EXPECT_EQ(parser.CreateTag(section, output), 1);
    EXPECT_EQ(output, "<section name=\"a\">\r\n\t<key name=\"k\" value=\"v\"/>\r\n</section>\r\n");
    EXPECT_EQ(parser.m_nDepth, -1);

    // The depth is that of the level above: -1 gives no tabs, 1 gives two tabs for the section and
    // three for its key. Each call must leave the value as it found it.
    parser.m_nDepth = 1;
    EXPECT_EQ(parser.CreateTag(section, output), 1);
    EXPECT_EQ(output, "\t\t<section name=\"a\">\r\n\t\t\t<key name=\"k\" value=\"v\"/>\r\n\t\t</section>\r\n");
    EXPECT_EQ(parser.m_nDepth, 1);

    CXmlElement unnamed;
    EXPECT_EQ(parser.CreateTag(&unnamed, output), 0);
    // The output is emptied even when nothing is written, so text from the call before does not
    // linger.
    EXPECT_EQ(output, "");
    EXPECT_EQ(parser.CreateTag(nullptr, output), 0);
    EXPECT_EQ(parser.m_nDepth, 1);
}

// Text only on leaves: the reader keeps an element's last piece of text,
// which for a mixed element is what follows its last child.
TEST(XmlGenerate, ParsingTheWrittenTextRebuildsTheTree) {
    xml_test::TestParser parser;
    // Entities stay unexpanded in the tree and are written back unchanged, which lets both the
    // descriptions and the second writing match exactly.
    parser.Parse("<p a=\"1\"><s n=\"x &amp; y\"><k v=\"&lt;\"/><t>te xt</t></s><e/></p>");
    const std::string before = xml_test::Describe(*parser.GetRootElement());
    const std::string written = parser.Generate(0);
    xml_test::TestParser again;
    again.Parse(written.c_str());
    EXPECT_EQ(xml_test::Describe(*again.GetRootElement()), before);
    EXPECT_EQ(again.Generate(0), written);
}

}  // namespace
