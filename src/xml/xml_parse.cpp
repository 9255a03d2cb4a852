// CXmlParser::Parse and ValidateTag: the shared scan (xml/xml_scan.h) with a
// builder that grows the element tree.
#include <string>
#include <string_view>

#include "runtime/record_pool.h"
#include "vevore/xml_parser.h"
#include "xml/xml_scan.h"

namespace {

// Carries out the scan's structure on a CXmlElement tree: m_pCurrent of the
// parser is the current element.
class TreeBuilder {
public:
    static constexpr bool kKeepsText = true;

    TreeBuilder(CXmlElement& root, CXmlElement*& current) : m_root(root), m_current(current) {}

    void ReplaceText(std::string_view text) {
        // Most texts between tags are indentation: nothing to replace.
        if (!text.empty() || !m_current->m_strText.empty()) m_current->m_strText.assign(text);
    }

    void ClearText() { m_current->m_strText.clear(); }

    bool NameRoot(std::string_view name, std::string_view attributes) {
        m_root.m_strName.assign(name);
        m_root.m_strAttributes.assign(attributes);
        return true;
    }

    bool OpenChild(std::string_view name, std::string_view attributes, std::size_t /*depth*/) {
        CXmlElement* child = new CXmlElement;
        try {
            child->m_pParent = m_current;
            child->m_strName.assign(name);
            child->m_strAttributes.assign(attributes);
            m_current->m_Children.AddTail(child);
        } catch (...) {
            delete child;
            throw;
        }
        m_current = child;
        return true;
    }

    void CloseCurrent(std::string_view /*endTag*/) { m_current = m_current->m_pParent; }

private:
    CXmlElement& m_root;
    CXmlElement*& m_current;
};

}  // namespace

int CXmlParser::ValidateTag(const std::string& tag, std::string& content) {
    return vevore::xml::ClassifyTag(tag, content);
}

int CXmlParser::Parse(const char* text) {
    // Copied before the old tree goes: the text may be held by one of its elements.
    std::string copied = vevore::xml::CopyBlanked(text != nullptr ? text : "");
    return ParseOwnedText(copied);
}

// text has its line breaks and tabs made blanks already.
int CXmlParser::ParseOwnedText(std::string& text) {
    const vevore::record_pool::HeapScope heapScope;
    DeleteContents();
    m_strSource.swap(text);
    TreeBuilder builder(m_Root, m_pCurrent);
    vevore::xml::ScanDocument(m_strSource, builder);
    return 1;
}
