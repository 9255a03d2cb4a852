// Destruction of element subtrees without recursion, so that a document
// nested a million levels deep is freed without exhausting the stack.
#ifndef VEVORE_XML_XML_TREE_H
#define VEVORE_XML_XML_TREE_H

#include "vevore/xml_element.h"

namespace vevore::xml {

// Destroys every item of children, in list order, each with its whole
// subtree, and removes its node; the ring is left holding only its sentinel.
// The list's share count is not consulted: every holder sees the empty list.
// A descendant whose child ring is shared with another holder keeps that
// ring for the other holder, as its destructor would.
void DestroyChildren(CLinkedList<CXmlElement>& children);

}  // namespace vevore::xml

#endif
