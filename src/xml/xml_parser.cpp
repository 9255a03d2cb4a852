// CXmlParser's life cycle and DeleteContents.
#include "vevore/xml_parser.h"

#include "xml/xml_tree.h"

CXmlParser::CXmlParser() : m_nDepth(-1), m_pCurrent(&m_Root) {}

CXmlParser::CXmlParser(CXmlParser& source)
    : m_nDepth(source.m_nDepth),
      m_strSource(source.m_strSource),
      m_Root(source.m_Root),
      m_pCurrent(source.m_pCurrent) {}

CXmlParser& CXmlParser::operator=(const CXmlParser& source) {
    m_nDepth = source.m_nDepth;
    m_strSource = source.m_strSource;
    m_Root = source.m_Root;
    m_pCurrent = source.m_pCurrent;
    return *this;
}

CXmlParser::~CXmlParser() = default;

void CXmlParser::DeleteContents() {
    vevore::xml::DestroyChildren(m_Root.m_Children);
    // Copies of this parser share the emptied list; their cursors may rest
    // on freed nodes, so every holder's cursor reads null from now on.
    m_Root.ResetHolderCursors();
    m_pCurrent = &m_Root;
    m_Root.m_pParent = nullptr;
    m_Root.m_strName.clear();
    m_Root.m_strText.clear();
    m_Root.m_strAttributes.clear();
    m_Root.m_strFind.clear();
}
