// CXmlParser's navigation and building operations. Each works on the
// children of the element it is given and keeps its position in that
// element's cursor.
#include <string>

#include "base/codepage.h"
#include "vevore/xml_parser.h"
#include "xml/xml_text.h"

namespace {

using Node = CLinkedListElement<CXmlElement>;

bool NameMatches(const CXmlElement* child, const std::string& name) {
    return vevore::EqualsNoCase(child->m_strName, name);
}

// text with "&", "<" and ">" written as references, in that order.
std::string EscapeText(const char* text) {
    std::string escaped = text;
    vevore::xml::ReplaceAll(escaped, "&", "&amp;");
    vevore::xml::ReplaceAll(escaped, "<", "&lt;");
    vevore::xml::ReplaceAll(escaped, ">", "&gt;");
    return escaped;
}

}  // namespace

CXmlElement* CXmlParser::GetRootElement() { return &m_Root; }

CXmlElement* CXmlParser::GetFirstChild(CXmlElement* parent) {
    if (parent == nullptr) return nullptr;
    parent->m_pCursor = parent->m_Children.First();
    return parent->m_pCursor->m_pData;
}

CXmlElement* CXmlParser::GetNextSibling(CXmlElement* parent) {
    if (parent == nullptr || parent->m_pCursor == nullptr) return nullptr;
    // On the sentinel this wraps round to the first child: the list is a ring.
    parent->m_pCursor = parent->m_pCursor->m_pNext;
    return parent->m_pCursor->m_pData;
}

CXmlElement* CXmlParser::FindElement(CXmlElement* parent, const char* name) {
    if (parent == nullptr) return nullptr;
    parent->m_pCursor = nullptr;
    parent->m_strFind = name != nullptr ? name : "";
    for (Node* node = parent->m_Children.First(); node->m_pData != nullptr; node = node->m_pNext) {
        if (NameMatches(node->m_pData, parent->m_strFind)) {
            parent->m_pCursor = node;
            return node->m_pData;
        }
    }
    return nullptr;
}

CXmlElement* CXmlParser::FindNextElement(CXmlElement* parent) {
    if (parent == nullptr || parent->m_pCursor == nullptr) return nullptr;
    Node* node = parent->m_pCursor->m_pNext;
    while (node->m_pData != nullptr && !NameMatches(node->m_pData, parent->m_strFind)) {
        node = node->m_pNext;
    }
    // Either the match or the sentinel, from which the next call starts over.
    parent->m_pCursor = node;
    return node->m_pData;
}

CXmlElement* CXmlParser::AddElement(CXmlElement* parent, const char* name, const char* attributes,
                                    const char* text) {
    if (parent == nullptr) return nullptr;
    CXmlElement* element = new CXmlElement;
    try {
        element->m_strName = vevore::xml::Trim(name != nullptr ? name : "");
        if (text != nullptr) element->m_strText = EscapeText(text);
        if (attributes != nullptr) element->m_strAttributes = attributes;
        parent->m_Children.AddTail(element);
    } catch (...) {
        delete element;
        throw;
    }
    return element;
}
