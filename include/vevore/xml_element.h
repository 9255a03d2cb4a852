// One element of an in-memory XML tree.
//
// An element keeps the attribute text of its start tag raw and decodes one
// attribute on request (GetValue). It owns its children through m_Children;
// copies share that list, and the children go with the last holder.
// Walking the children is done through CXmlParser's navigation operations,
// which keep their position in the parent's m_pCursor.
//
// Thread-safety: none; even a read-only walk writes the cursor.
#ifndef VEVORE_XML_ELEMENT_H
#define VEVORE_XML_ELEMENT_H

#include <string>

#include "vevore/export.h"
#include "vevore/linked_list.h"

class VEVORE_API CXmlElement {
public:
    std::string m_strName;
    std::string m_strAttributes;   // raw attribute text, trimmed, quotes and references as written
    std::string m_strText;         // character data, in its escaped, written form
    std::string m_strFind;         // name of the last FindElement on this element
    CLinkedList<CXmlElement> m_Children;
    CLinkedListElement<CXmlElement>* m_pCursor;   // null, a child's node, or the sentinel
    CXmlElement* m_pParent;                       // set by Parse only

    CXmlElement();
    // Shares the source's children; cursor and parent are copied as they stand.
    CXmlElement(CXmlElement& source);
    CXmlElement& operator=(const CXmlElement& source);
    // The last holder of the child list destroys the whole subtree.
    virtual ~CXmlElement();

    // The decoded value of one attribute, or "" when it is missing. A null or
    // empty name yields the value of the first attribute.
    std::string GetValue(const char* name) const;

private:
    friend class CXmlParser;

    // Every element whose m_Children holds one ring is linked into a ring of
    // holders, so that removing the shared children through one holder
    // (CXmlParser::DeleteContents) can reset every holder's cursor to null
    // instead of leaving it on a freed node.
    void LinkHolderAfter(const CXmlElement& holder);
    void UnlinkHolder();
    void ResetHolderCursors();

    mutable CXmlElement* m_pPrevHolder;
    mutable CXmlElement* m_pNextHolder;
};

#endif
