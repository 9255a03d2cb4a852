// Helpers shared by the XML engine's tests: access to the protected members,
// a compact text form of a tree, a scratch folder and a code page scope.
#ifndef VEVORE_TESTS_XML_TEST_UTIL_H
#define VEVORE_TESTS_XML_TEST_UTIL_H

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include <vevore/vevore.h>

#include "base/codepage.h"
#include "tests/code_page_scope.h"
#include "tests/scratch_files.h"

namespace xml_test {

// Opens the protected writer and tag classifier to the tests.
class TestParser : public CXmlParser {
public:
    using CXmlParser::CreateTag;
    using CXmlParser::Generate;
    using CXmlParser::ValidateTag;
};

// name[attributes]{text}(children...), with the empty parts left out:
// "profile(section[name=\"a\"](key),note{hi})".
inline std::string Describe(const CXmlElement& element) {
    std::string out = element.m_strName;
    if (!element.m_strAttributes.empty()) out += "[" + element.m_strAttributes + "]";
    if (!element.m_strText.empty()) out += "{" + element.m_strText + "}";
    if (!element.m_Children.IsEmpty()) {
        out += "(";
        for (auto* node = element.m_Children.First(); node->m_pData != nullptr; node = node->m_pNext) {
            if (node != element.m_Children.First()) out += ",";
            out += Describe(*node->m_pData);
        }
        out += ")";
    }
    return out;
}

inline std::string ParseAndDescribe(const std::string& text) {
    CXmlParser parser;
    parser.Parse(text.c_str());
    return Describe(*parser.GetRootElement());
}

using vevore_test::ReadFileBytes;
using vevore_test::ScratchFolder;
using vevore_test::WriteFileBytes;

using vevore_test::CodePageScope;

}  // namespace xml_test

#endif
