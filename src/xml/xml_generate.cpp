// CXmlParser::Generate and CreateTag: the tree as indented XML text.
//
// Every line ends in CR LF and an element's depth is its number of leading
// tabs. An element with neither text nor children is one line ending in
// "/>"; otherwise its text (or a line break) follows ">" and its end tag is
// indented only when it has no text. Unnamed elements are not written, nor
// anything below them. The subtree is walked with an explicit stack, so any
// depth of nesting is written in one pass into one string.
#include <string>
#include <string_view>
#include <vector>

#include "vevore/xml_parser.h"

namespace {

using Node = CLinkedListElement<CXmlElement>;

// The writer runs twice over a tree: once counting the bytes, once writing
// them into a string reserved to that size, so that a large text is never
// copied by growing.
struct ByteCounter {
    std::size_t size = 0;
    void Append(std::string_view text) { size += text.size(); }
    void Append(char) { ++size; }
    void AppendTabs(int depth) {
        if (depth > 0) size += static_cast<std::size_t>(depth);
    }
};

struct StringWriter {
    std::string& output;
    void Append(std::string_view text) { output.append(text); }
    void Append(char c) { output += c; }
    void AppendTabs(int depth) {
        if (depth > 0) output.append(static_cast<std::size_t>(depth), '\t');
    }
};

// The start tag, and the whole element when it has neither children nor
// text. True when an end tag must follow.
template <class Output>
bool AppendStartTag(const CXmlElement& element, int depth, Output& output) {
    output.AppendTabs(depth);
    output.Append('<');
    output.Append(element.m_strName);
    if (!element.m_strAttributes.empty()) {
        output.Append(' ');
        output.Append(element.m_strAttributes);
    }
    if (element.m_Children.IsEmpty() && element.m_strText.empty()) {
        output.Append("/>\r\n");
        return false;
    }
    output.Append('>');
    if (element.m_strText.empty()) {
        output.Append("\r\n");
    } else {
        output.Append(element.m_strText);
    }
    return true;
}

template <class Output>
void AppendEndTag(const CXmlElement& element, int depth, Output& output) {
    if (element.m_strText.empty()) output.AppendTabs(depth);
    output.Append("</");
    output.Append(element.m_strName);
    output.Append(">\r\n");
}

// An element whose start tag is written and whose children are not yet all.
struct OpenElement {
    const CXmlElement* element;
    const Node* nextChild;
};

// Appends the text of a named element and its subtree. depth is the depth
// of the element being written and comes back to its value at entry.
template <class Output>
void AppendElement(const CXmlElement& root, int& depth, Output& output) {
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

// Appends element's text to output, reserved to its final size first.
void WriteElement(const CXmlElement& element, int& depth, std::string& output) {
    ByteCounter counter;
    int countingDepth = depth;
    AppendElement(element, countingDepth, counter);
    output.reserve(output.size() + counter.size);
    StringWriter writer{output};
    AppendElement(element, depth, writer);
}

}  // namespace

int CXmlParser::CreateTag(CXmlElement* element, std::string& output) {
    output.clear();
    if (element == nullptr || element->m_strName.empty()) return 0;
    WriteElement(*element, m_nDepth, output);
    return 1;
}

std::string CXmlParser::Generate(int unicode) {
    std::string output = unicode != 0 ? "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
                                      : "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    m_nDepth = -1;
    if (!m_Root.m_strName.empty()) WriteElement(m_Root, m_nDepth, output);
    return output;
}
