#include "xml/xml_tree.h"

#include <vector>

#include "runtime/record_pool.h"

namespace vevore::xml {

namespace {

// Unlinks every child of list onto the end of pending, the first child last,
// so that popping from pending visits them in list order.
void MoveChildrenOut(CLinkedList<CXmlElement>& list, std::vector<CXmlElement*>& pending) {
    CLinkedListElement<CXmlElement>* node = list.m_pHead->m_pPrev;
    while (node != nullptr && node->m_pData != nullptr) {
        CLinkedListElement<CXmlElement>* previous = node->m_pPrev;
        pending.push_back(node->m_pData);
        CLinkedList<CXmlElement>::RemoveNode(node);
        node = previous;
    }
}

}  // namespace

void DestroyChildren(CLinkedList<CXmlElement>& children) {
    const record_pool::HeapScope heapScope;
    std::vector<CXmlElement*> pending;
    MoveChildrenOut(children, pending);
    while (!pending.empty()) {
        CXmlElement* element = pending.back();
        pending.pop_back();
        // Emptying a solely held list first leaves the destructor nothing to
        // recurse into; a shared list stays whole for its other holders.
        if (element->m_Children.IsLastShare()) MoveChildrenOut(element->m_Children, pending);
        delete element;
    }
}

}  // namespace vevore::xml
