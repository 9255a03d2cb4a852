// CXmlParser::Generate and CreateTag: the tree as indented XML text.
//
// Every line ends in CR LF and an element's depth is its number of leading
// tabs. An element with neither text nor children is one line ending in
// "/>"; otherwise its text (or a line break) follows ">" and its end tag is
// indented only when it has no text. Unnamed elements are not written, nor
// anything below them. The subtree is walked with an explicit stack, so any
// depth of nesting is written in one pass into one string.
#include <string>
#include <vector>

#include "vevore/xml_parser.h"

namespace {

using Node = CLinkedListElement<CXmlElement>;

void AppendTabs(std::string& output, int depth) {
    if (depth > 0) output.append(static_cast<std::size_t>(depth), '\t');
}

// The start tag, and the whole element when it has neither children nor
// text. True when an end tag must follow.
bool AppendStartTag(const CXmlElement& element, int depth, std::string& output) {
    AppendTabs(output, depth);
    output += '<';
    output += element.m_strName;
    if (!element.m_strAttributes.empty()) {
        output += ' ';
        output += element.m_strAttributes;
    }
    if (element.m_Children.IsEmpty() && element.m_strText.empty()) {
        output += "/>\r\n";
        return false;
    }
    output += '>';
    if (element.m_strText.empty()) {
        output += "\r\n";
    } else {
        output += element.m_strText;
    }
    return true;
}

void AppendEndTag(const CXmlElement& element, int depth, std::string& output) {
    if (element.m_strText.empty()) AppendTabs(output, depth);
    output += "</";
    output += element.m_strName;
    output += ">\r\n";
}

// An element whose start tag is written and whose children are not yet all.
struct OpenElement {
    const CXmlElement* element;
    const Node* nextChild;
};

// Appends the text of element and its subtree; m_nDepth is the depth of the
// element being written and comes back to its value at entry.
void AppendElement(const CXmlElement& root, int& depth, std::string& output) {
    ++depth;
    if (!AppendStartTag(root, depth, output)) {
        --depth;
        return;
    }
    std::vector<OpenElement> open;
    open.push_back({&root, root.m_Children.First()});
    while (!open.empty()) {
        OpenElement& top = open.back();
        const Node* node = top.nextChild;
        if (node == nullptr || node->m_pData == nullptr) {
            AppendEndTag(*top.element, depth, output);
            --depth;
            open.pop_back();
            continue;
        }
        top.nextChild = node->m_pNext;
        const CXmlElement& child = *node->m_pData;
        if (child.m_strName.empty()) continue;
        ++depth;
        if (AppendStartTag(child, depth, output)) {
            open.push_back({&child, child.m_Children.First()});
        } else {
            --depth;
        }
    }
}

}  // namespace

int CXmlParser::CreateTag(CXmlElement* element, std::string& output) {
    output.clear();
    if (element == nullptr || element->m_strName.empty()) return 0;
    AppendElement(*element, m_nDepth, output);
    return 1;
}

std::string CXmlParser::Generate(int unicode) {
    std::string output = unicode != 0 ? "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                                      : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    m_nDepth = -1;
    if (!m_Root.m_strName.empty()) AppendElement(m_Root, m_nDepth, output);
    return output;
}
