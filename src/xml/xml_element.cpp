#include "vevore/xml_element.h"

#include "xml/xml_tree.h"

CXmlElement::CXmlElement()
    : m_pCursor(nullptr), m_pParent(nullptr), m_pPrevHolder(this), m_pNextHolder(this) {}

CXmlElement::CXmlElement(CXmlElement& source)
    : m_strName(source.m_strName),
      m_strAttributes(source.m_strAttributes),
      m_strText(source.m_strText),
      m_strFind(source.m_strFind),
      m_Children(source.m_Children),
      m_pCursor(source.m_pCursor),
      m_pParent(source.m_pParent),
      m_pPrevHolder(this),
      m_pNextHolder(this) {
    LinkHolderAfter(source);
}

CXmlElement& CXmlElement::operator=(const CXmlElement& source) {
    m_strName = source.m_strName;
    m_strAttributes = source.m_strAttributes;
    m_strText = source.m_strText;
    m_strFind = source.m_strFind;
    // Everything is taken from source before the former children go: source
    // may be one of them (an element assigned from its own descendant).
    CLinkedList<CXmlElement> former = m_Children;
    m_Children = source.m_Children;
    m_pCursor = source.m_pCursor;
    m_pParent = source.m_pParent;
    if (former.m_pHead != m_Children.m_pHead) {
        UnlinkHolder();
        LinkHolderAfter(source);
        // `former` is now the only other share when this element held the last one.
        if (former.IsLastShare()) vevore::xml::DestroyChildren(former);
    }
    return *this;
}

CXmlElement::~CXmlElement() {
    if (m_Children.IsLastShare() && !m_Children.IsEmpty()) {
        vevore::xml::DestroyChildren(m_Children);
    }
    UnlinkHolder();
}

void CXmlElement::LinkHolderAfter(const CXmlElement& holder) {
    m_pPrevHolder = const_cast<CXmlElement*>(&holder);
    m_pNextHolder = holder.m_pNextHolder;
    holder.m_pNextHolder->m_pPrevHolder = this;
    holder.m_pNextHolder = this;
}

void CXmlElement::UnlinkHolder() {
    m_pPrevHolder->m_pNextHolder = m_pNextHolder;
    m_pNextHolder->m_pPrevHolder = m_pPrevHolder;
    m_pPrevHolder = this;
    m_pNextHolder = this;
}

void CXmlElement::ResetHolderCursors() {
    CXmlElement* holder = this;
    do {
        holder->m_pCursor = nullptr;
        holder = holder->m_pNextHolder;
    } while (holder != this);
}
