// Arbitrary bytes through the whole XML engine: Parse, Generate, GetValue on
// every element, navigation, copies and destruction. The tree built must
// also be the one that the plain byte-by-byte reading builds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <vevore/vevore.h>

#include "base/codepage.h"

#include "tests/xml_reference_parser.h"
#include "tests/xml_test_util.h"

namespace {

class FuzzParser : public CXmlParser {
public:
    using CXmlParser::Generate;
    using CXmlParser::ValidateTag;
};

// Every element of the tree, found without recursion.
std::vector<CXmlElement*> AllElements(CXmlElement* root) {
    std::vector<CXmlElement*> elements{root};
    for (std::size_t i = 0; i < elements.size(); ++i) {
        const CXmlElement* element = elements[i];
        for (auto* node = element->m_Children.First(); node->m_pData != nullptr; node = node->m_pNext) {
            elements.push_back(node->m_pData);
        }
    }
    return elements;
}

void Check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Attribute lookup and name comparison step by characters: try a
    // double-byte code page as well as UTF-8.
    vevore::SelectCodePage(size % 3 == 0 ? 936 : 65001);
    auto* parser = new FuzzParser;
    Check(parser->Parse(text.c_str()) == 1);
    Check(xml_test::Describe(*parser->GetRootElement()) ==
          xml_reference::ParseAndDescribe(text));

    const std::string written = parser->Generate(size % 2);
    Check(parser->m_nDepth == -1);
    std::string content;
    parser->ValidateTag(text, content);

    static const char* const kNames[] = {nullptr, "", "name", "value", "a", "\x81", "=\""};
    for (CXmlElement* element : AllElements(parser->GetRootElement())) {
        for (const char* name : kNames) {
            const std::string value = element->GetValue(name);
            Check(value.size() <= element->m_strAttributes.size());
        }
        for (CXmlElement* child = parser->GetFirstChild(element); child != nullptr;
             child = parser->GetNextSibling(element)) {
        }
        for (CXmlElement* child = parser->FindElement(element, "a"); child != nullptr;
             child = parser->FindNextElement(element)) {
        }
    }

    // A copy keeps a cursor while the shared children go through the other.
    auto* copy = new FuzzParser(*parser);
    parser->GetFirstChild(copy->GetRootElement());
    parser->Parse(written.c_str());
    parser->GetNextSibling(copy->GetRootElement());
    FuzzParser assigned;
    assigned = *copy;
    delete parser;
    delete copy;
    parser = nullptr;
    assigned.Generate(0);
    return 0;
}
