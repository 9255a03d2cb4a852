// The tolerant reader: the trees it builds from well-formed and malformed
// text, tag classification, and hostile nesting depth.
#include <pthread.h>

#include <memory>
#include <random>
#include <string>

#include <gtest/gtest.h>
#include <vevore/vevore.h>

#include "tests/xml_reference_parser.h"
#include "tests/xml_test_util.h"

namespace {

using xml_test::Describe;
using xml_test::ParseAndDescribe;

// depth elements "e" nested in each other around a leaf with text.
std::string NestedDocument(int depth) {
    std::string text;
    text.reserve(static_cast<std::size_t>(depth) * 7 + 16);
    for (int i = 0; i < depth; ++i) text += "<e>";
    text += "<leaf>t</leaf>";
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
}

const char kProfileDocument[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n\t<section name=\"a\">\r\n"
    "\t\t<key name=\"k\" value=\"v\"/>\r\n\t</section>\r\n\t<note>hi</note>\r\n</profile>\r\n";

TEST(XmlParse, BuildsTheTreeOfAProfileDocument) {
    CXmlParser parser;
    EXPECT_EQ(parser.Parse(kProfileDocument), 1);
    CXmlElement* root = parser.GetRootElement();
    EXPECT_EQ(Describe(*root), "profile(section[name=\"a\"](key[name=\"k\" value=\"v\"]),note{hi})");
    EXPECT_EQ(root->m_pParent, nullptr);
    CXmlElement* section = parser.GetFirstChild(root);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->m_pParent, root);
    EXPECT_EQ(parser.GetFirstChild(section)->m_pParent, section);
    // Line breaks and tabs were made blanks in the kept source.
    EXPECT_EQ(parser.m_strSource.find_first_of("\r\n\t"), std::string::npos);
    EXPECT_EQ(parser.m_strSource.size(), sizeof kProfileDocument - 1);
}

struct ParseCase {
    const char* text;
    const char* tree;
};

class XmlParseCases : public ::testing::TestWithParam<ParseCase> {};

TEST_P(XmlParseCases, BuildsTheDescribedTree) {
    EXPECT_EQ(ParseAndDescribe(GetParam().text), GetParam().tree) << GetParam().text;
    // The bulk scanner agrees with the byte-by-byte reading.
    EXPECT_EQ(xml_reference::ParseAndDescribe(GetParam().text), GetParam().tree);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, XmlParseCases,
    ::testing::Values(
        // Which character data an element keeps: the last piece before a "<".
        ParseCase{"<k>v</k>", "k{v}"}, ParseCase{"<a>x<b/>y</a>", "a{y}(b)"},
        ParseCase{"<a>x<b>z</b></a>", "a(b{z})"}, ParseCase{"<a>  spaced  out </a>", "a{spaced  out}"},
        ParseCase{"<a>x &amp; y</a>", "a{x &amp; y}"},
        // Skipped constructs end at their first ">".
        ParseCase{"<a><!-- c -->x</a>", "a{x}"}, ParseCase{"<a>x<!-- c --></a>", "a"},
        ParseCase{"<a><!-- 1 > 0 -->t</a>", "a({0 --t})"},
        ParseCase{"<a><![CDATA[z]]></a>", "a"}, ParseCase{"<a><![CDATA[x>y]]></a>", "a({y]]})"},
        ParseCase{"<!DOCTYPE a><?pi x?><a/>", "a"},
        // End tags are not matched, and never climb above the root.
        ParseCase{"<a><b></c></a>", "a(b)"}, ParseCase{"<a></a></a></a><b/>", "a(b)"},
        ParseCase{"<a><b><c>", "a(b(c))"}, ParseCase{"<a/><b/>", "a(b)"},
        // Empty tags and stray delimiters.
        ParseCase{"<><a/>", "a"}, ParseCase{"<a>1 > 0</a>", "a({1  0})"},
        ParseCase{"<x>a < b</x>", "x"}, ParseCase{"<a x=\"1>2\">t</a>", "a[x=\"1]({2\"t})"},
        ParseCase{"<a>< b>t</a>", "a([b]{t})"}, ParseCase{"< b  c=\"1\" >", "b[c=\"1\"]"},
        ParseCase{"<a></>t</a>", "a{t}()"}, ParseCase{"<a><b</>c</a>", "a{c}()"},
        // Tabs and line breaks inside tags are blanks.
        ParseCase{"<a\tx=\"1\"\r\n/>", "a[x=\"1\"]"},
        // No start tag at all.
        ParseCase{"just text", ""}, ParseCase{"   ", ""}, ParseCase{"", ""}));

TEST(XmlParse, NullAndEmptyTextLeaveAnEmptyTreeAndReturnOne) {
    CXmlParser parser;
    parser.Parse("<a x=\"1\">t<b/></a>");
    EXPECT_EQ(parser.Parse(nullptr), 1);
    EXPECT_EQ(Describe(*parser.GetRootElement()), "");
    parser.Parse("<a x=\"1\">t<b/></a>");
    EXPECT_EQ(parser.Parse(""), 1);
    EXPECT_EQ(Describe(*parser.GetRootElement()), "");
    EXPECT_TRUE(parser.GetRootElement()->m_Children.IsEmpty());
}

TEST(XmlParse, ASecondParseReplacesTheWholeTree) {
    CXmlParser parser;
    parser.Parse("<first a=\"1\">x<old/></first>");
    parser.Parse("<second><new/></second>");
    EXPECT_EQ(Describe(*parser.GetRootElement()), "second(new)");

    // Text held by an element of the tree being replaced.
    CXmlElement* child = parser.GetFirstChild(parser.GetRootElement());
    child->m_strText = "<third><kept/></third>";
    parser.Parse(child->m_strText.c_str());
    EXPECT_EQ(Describe(*parser.GetRootElement()), "third(kept)");
}

TEST(XmlParse, ValidateTagClassifiesAndStripsDelimiters) {
    struct Case {
        const char* tag;
        int tagClass;
        const char* content;
    };
    const Case cases[] = {
        {"<key name=\"a\"/>", 2, "key name=\"a\""}, {"</section>", 1, "section"},
        {"<a>", 0, "a"},   {"<?xml?>", -1, ""},   {"<!-- x -->", -1, ""},
        {">", 0, ""},      {"", -1, ""},          {"</>", 2, ""},
        {"<a</>", 2, ""},  {"<a/ >", 0, "a/ "},   {"</a/>", 2, "a"},
        {"<a<b>", 0, "ab"}, {"< b</x>", 1, " bx"},
    };
    xml_test::TestParser parser;
    for (const Case& c : cases) {
        std::string content = "stale";
        EXPECT_EQ(parser.ValidateTag(c.tag, content), c.tagClass) << c.tag;
        if (c.tagClass != -1) {
            EXPECT_EQ(content, c.content) << c.tag;
        }
    }
}

// Random documents made of the bytes that steer the reader: the bulk scanner
// must build the same tree as the byte-by-byte reading.
TEST(XmlParse, AgreesWithByteByByteReadingOnRandomText) {
    const std::string alphabet = "<<<>>>//!? ab=\"\t\n&";
    std::mt19937 random(20240305);
    for (int round = 0; round < 3000; ++round) {
        std::string text(random() % 40, ' ');
        for (char& c : text) c = alphabet[random() % alphabet.size()];
        ASSERT_EQ(ParseAndDescribe(text), xml_reference::ParseAndDescribe(text)) << text;
    }
}

TEST(XmlParse, MillionNestedElementsParseCopyAndDestroyWithoutRecursion) {
    constexpr int kDepth = 1000000;
    const std::string text = NestedDocument(kDepth);

    auto parser = std::make_unique<CXmlParser>();
    parser->Parse(text.c_str());
    CXmlElement* deepest = parser->GetRootElement();
    int depth = 0;
    while (CXmlElement* child = parser->GetFirstChild(deepest)) {
        deepest = child;
        ++depth;
    }
    EXPECT_EQ(depth, kDepth);
    EXPECT_EQ(deepest->m_strName, "leaf");
    EXPECT_EQ(deepest->m_strText, "t");
    {
        CXmlParser copy(*parser);
        CXmlParser assigned;
        assigned = copy;
        EXPECT_EQ(assigned.GetFirstChild(assigned.GetRootElement()),
                  parser->GetFirstChild(parser->GetRootElement()));
    }
    parser.reset();  // the last holder frees the million levels

    CXmlParser again;
    again.Parse(text.c_str());
    again.DeleteContents();
    EXPECT_TRUE(again.GetRootElement()->m_Children.IsEmpty());
    again.Parse(text.c_str());
    again.Parse("<small/>");  // Parse frees the deep tree it replaces
    EXPECT_EQ(Describe(*again.GetRootElement()), "small");
}

// Indentation makes the text of n nested elements about n * n bytes, so the
// writer's depth is shown on a thread whose stack holds no recursion of it.
TEST(XmlParse, DeepTreesAreWrittenAndFreedOnASmallStack) {
    constexpr int kDepth = 4000;
    struct Work {
        std::string text;
        std::string generated;
    } work{NestedDocument(kDepth), {}};
    auto run = [](void* argument) -> void* {
        Work& w = *static_cast<Work*>(argument);
        xml_test::TestParser parser;
        parser.Parse(w.text.c_str());
        w.generated = parser.Generate(0);
        return nullptr;
    };
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 128 * 1024);
    pthread_t thread;
    ASSERT_EQ(pthread_create(&thread, &attributes, run, &work), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);

    EXPECT_NE(work.generated.find("\r\n" + std::string(kDepth, '\t') + "<leaf>t</leaf>\r\n"),
              std::string::npos);
    const std::string tail = "\t</e>\r\n</e>\r\n";
    EXPECT_EQ(work.generated.compare(work.generated.size() - tail.size(), tail.size(), tail), 0);
}

}  // namespace
