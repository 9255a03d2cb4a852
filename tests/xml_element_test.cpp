// The element tree: attribute lookup, shared children, navigation and
// building, and cursors that outlive the children they pointed at.
#include <string>

#include <gtest/gtest.h>
#include <vevore/vevore.h>

#include "tests/xml_test_util.h"

namespace {

// Assigns an object to itself through a second name, as a host might by
// accident; written so that compilers do not flag the test's own intent.
template <class T>
void AssignToItself(T& object) {
    T& alias = object;
    object = alias;
}

using xml_test::Describe;

std::string ValueOf(const std::string& attributes, const char* name) {
    CXmlElement element;
    element.m_strAttributes = attributes;
    return element.GetValue(name);
}

TEST(XmlElementGetValue, ExtractsAndDecodesOneAttribute) {
    struct Case {
        const char* attributes;
        const char* name;
        const char* value;
    };
    const Case cases[] = {
        {"name=\"a\" value=\"b\"", "name", "a"},
        {"name=\"a\" value=\"b\"", "value", "b"},
        {"name=\"a\" value=\"b\"", "Name", ""},     // names are compared by exact bytes
        {"name=\"a\" value=\"b\"", "missing", ""},
        {"v = \"x\"", "v", ""},                     // no white space before "="
        {"name=\"a\" value=\"b\"", "", "a"},        // an empty name yields the first value
        {"name=\"a\" value=\"b\"", nullptr, "a"},
        {"a=\"x &amp;lt; y\"", "a", "x &lt; y"},    // replacements are never decoded again
        {"a=\"&lt;b&gt; &quot;q&quot;\"", "a", "<b> \"q\""},
        {"a=\"&#65;&apos;\"", "a", "&#65;&apos;"},
        {"a=", "a", ""},
        {"a=\"open", "a", "open"},
        {"a='x' b=\"y\"", "a", "x' b="},           // single quotes do not delimit
        {"a=x", "a", ""},                           // the byte after "=" is dropped whatever it is
        // Only where an attribute name really begins, outside quoted values.
        {"name=\"value=1\" value=\"2\"", "value", "2"},
        {"xname=\"1\" name=\"2\"", "name", "2"},
        {"readonly=\"0\"", "only", ""},
        {"name=\"a b=c\"\tb=\"d\"", "b", "d"},
        {"value=\"x\" name=\"n\"", "name", "n"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ValueOf(c.attributes, c.name), c.value)
            << c.attributes << " / " << (c.name != nullptr ? c.name : "(null)");
    }
}

TEST(XmlElementGetValue, NeverMatchesInsideADoubleByteCharacter) {
    xml_test::CodePageScope gbk(936);
    ASSERT_TRUE(gbk.Selected());
    // 0x81 0x20 is one character in 936: its blank does not start a name.
    EXPECT_EQ(ValueOf("x=\"1\" \x81 b=\"2\"", "b"), "");
    EXPECT_EQ(ValueOf("x=\"\xC4\xE3\" b=\"2\"", "b"), "2");
    // 0x81 0x22 is one character too: its quote neither opens nor closes a value.
    EXPECT_EQ(ValueOf("x=\"\x81\x22\" b=\"2\"", "b"), "2");
    EXPECT_EQ(ValueOf("x=\"\x81\x22\" b=\"2\"", "x"), "\x81\x22");
    EXPECT_EQ(ValueOf("n=\"\xC4\xE3\"", "n"), "\xC4\xE3");
}

TEST(XmlElement, CopiesShareChildrenWhichGoWithTheLastHolder) {
    CXmlParser parser;
    auto* holder = new CXmlElement;
    holder->m_strName = "holder";
    parser.AddElement(holder, "a", nullptr, nullptr);
    auto* copy = new CXmlElement(*holder);
    parser.AddElement(copy, "b", nullptr, nullptr);
    EXPECT_EQ(Describe(*holder), "holder(a,b)");  // added through the copy, seen by the source
    delete copy;
    EXPECT_EQ(Describe(*holder), "holder(a,b)");

    CXmlElement assigned;
    parser.AddElement(&assigned, "former", nullptr, nullptr);
    assigned = *holder;
    EXPECT_EQ(Describe(assigned), "holder(a,b)");
    AssignToItself(assigned);
    EXPECT_EQ(*assigned.m_Children.m_pRefCount, 2);
    delete holder;
    EXPECT_EQ(Describe(assigned), "holder(a,b)");
}

TEST(XmlElement, AssignmentFromItsOwnDescendantKeepsWhatItCopied) {
    CXmlParser parser;
    parser.Parse("<root><mid m=\"1\">t<leaf/></mid></root>");
    CXmlElement top = *parser.GetRootElement();  // a second holder of the root's children
    parser.DeleteContents();                     // ...emptied for both
    EXPECT_TRUE(top.m_Children.IsEmpty());

    CXmlElement owner;
    CXmlElement* mid = parser.AddElement(&owner, "mid", "m=\"1\"", "t");
    parser.AddElement(mid, "leaf", nullptr, nullptr);
    owner = *mid;  // mid is destroyed with owner's former children
    EXPECT_EQ(Describe(owner), "mid[m=\"1\"]{t}(leaf)");
}

TEST(XmlNavigation, WalksChildrenThroughTheParentsCursor) {
    CXmlParser parser;
    CXmlElement parent;
    EXPECT_EQ(parser.GetNextSibling(&parent), nullptr);  // no walk started
    EXPECT_EQ(parser.GetFirstChild(&parent), nullptr);
    EXPECT_EQ(parser.GetNextSibling(&parent), nullptr);
    EXPECT_EQ(parser.GetNextSibling(&parent), nullptr);

    CXmlElement* a = parser.AddElement(&parent, "a", nullptr, nullptr);
    CXmlElement* b = parser.AddElement(&parent, "b", nullptr, nullptr);
    EXPECT_EQ(parser.GetFirstChild(&parent), a);
    EXPECT_EQ(parser.GetNextSibling(&parent), b);
    EXPECT_EQ(parser.GetNextSibling(&parent), nullptr);
    EXPECT_EQ(parser.GetNextSibling(&parent), a);  // the ring wraps round

    for (CXmlElement* null : {parser.GetFirstChild(nullptr), parser.GetNextSibling(nullptr),
                              parser.FindElement(nullptr, "a"), parser.FindNextElement(nullptr),
                              parser.AddElement(nullptr, "a", nullptr, nullptr)}) {
        EXPECT_EQ(null, nullptr);
    }
    EXPECT_EQ(parser.GetRootElement(), &parser.m_Root);
}

TEST(XmlNavigation, FindsChildrenByNameIgnoringCase) {
    CXmlParser parser;
    CXmlElement parent;
    CXmlElement* first = parser.AddElement(&parent, "key", nullptr, nullptr);
    parser.AddElement(&parent, "x", nullptr, nullptr);
    CXmlElement* second = parser.AddElement(&parent, "key", nullptr, nullptr);
    EXPECT_EQ(parser.FindElement(&parent, "KEY"), first);
    EXPECT_EQ(parent.m_strFind, "KEY");
    EXPECT_EQ(parser.FindNextElement(&parent), second);
    EXPECT_EQ(parser.FindNextElement(&parent), nullptr);
    EXPECT_EQ(parser.FindNextElement(&parent), first);  // from the sentinel it starts over

    EXPECT_EQ(parser.FindElement(&parent, "none"), nullptr);
    EXPECT_EQ(parent.m_pCursor, nullptr);
    EXPECT_EQ(parser.GetNextSibling(&parent), nullptr);
    EXPECT_EQ(parser.FindNextElement(&parent), nullptr);
}

TEST(XmlNavigation, NestedWalksKeepOneCursorPerParent) {
    CXmlParser parser;
    parser.Parse("<p><s><k n=\"1\"/><k n=\"2\"/></s><s><k n=\"3\"/></s></p>");
    std::string seen;
    CXmlElement* root = parser.GetRootElement();
    for (CXmlElement* s = parser.GetFirstChild(root); s; s = parser.GetNextSibling(root)) {
        for (CXmlElement* k = parser.FindElement(s, "k"); k; k = parser.FindNextElement(s)) {
            seen += k->GetValue("n");
        }
        seen += ";";
    }
    EXPECT_EQ(seen, "12;3;");
}

TEST(XmlBuilding, AddElementTrimsTheNameAndEscapesTheText) {
    CXmlParser parser;
    CXmlElement parent;
    parser.AddElement(&parent, "first", nullptr, nullptr);
    parser.GetFirstChild(&parent);
    CXmlElement* cursorBefore = parent.m_pCursor->m_pData;
    CXmlElement* added = parser.AddElement(&parent, "  key \t", "name=\"a\"", "x<y & z > \"q\"");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->m_strName, "key");
    EXPECT_EQ(added->m_strAttributes, "name=\"a\"");
    EXPECT_EQ(added->m_strText, "x&lt;y &amp; z &gt; \"q\"");
    EXPECT_EQ(added->m_pParent, nullptr);
    EXPECT_EQ(added->m_pCursor, nullptr);
    EXPECT_EQ(parent.m_Children.m_pHead->m_pPrev->m_pData, added);  // appended last
    EXPECT_EQ(parent.m_pCursor->m_pData, cursorBefore);             // cursor untouched

    CXmlElement* bare = parser.AddElement(&parent, nullptr, nullptr, nullptr);
    EXPECT_EQ(Describe(*bare), "");
}

// A copy of a parser shares the root's children; when they are destroyed
// through one parser, a cursor held by the other reads null, never a freed
// node.
TEST(XmlNavigation, CursorsOfOtherHoldersReadNullAfterTheSharedChildrenGo) {
    CXmlParser original;
    original.Parse("<r><a/><b/><c/></r>");
    CXmlParser copy(original);
    CXmlElement elementCopy(*original.GetRootElement());
    ASSERT_NE(copy.GetFirstChild(copy.GetRootElement()), nullptr);
    ASSERT_NE(copy.GetNextSibling(copy.GetRootElement()), nullptr);  // cursor on "b"
    ASSERT_NE(original.FindElement(&elementCopy, "c"), nullptr);

    original.Parse("<r><x/></r>");  // runs DeleteContents on the shared list
    EXPECT_EQ(copy.GetRootElement()->m_pCursor, nullptr);
    EXPECT_EQ(elementCopy.m_pCursor, nullptr);
    EXPECT_EQ(copy.GetNextSibling(copy.GetRootElement()), nullptr);
    EXPECT_EQ(original.FindNextElement(&elementCopy), nullptr);
    // The lists are still shared: the copy sees the new children.
    EXPECT_EQ(Describe(*copy.GetFirstChild(copy.GetRootElement())), "x");

    copy.DeleteContents();  // and the other way round
    EXPECT_EQ(original.GetNextSibling(original.GetRootElement()), nullptr);
    EXPECT_TRUE(original.GetRootElement()->m_Children.IsEmpty());
    EXPECT_EQ(original.GetRootElement()->m_strName, "r");  // only the caller's root is emptied
}

}  // namespace
