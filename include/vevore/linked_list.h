// The one list container of the library: a circular doubly linked ring closed
// by a sentinel node (the only node whose m_pData is null), held through small
// handles that share the ring by a share count.
//
// Ownership: the list never deletes an item. The object that holds the list
// owns the items and deletes them before it removes their nodes. Copying a
// handle shares the ring; the nodes, the sentinel and the count go with the
// last handle.
//
// Walking, for hosts too: start at m_pHead->m_pNext and stop at a node that is
// null or whose m_pData is null.
//
// Thread-safety: none. A ring and all handles that share it are used by one
// caller at a time; the share count is a plain integer.
#ifndef VEVORE_LINKED_LIST_H
#define VEVORE_LINKED_LIST_H

#include <cstddef>
#include <cstdint>
#include <new>

#include "vevore/record_allocator.h"

template <class T>
struct CLinkedListElement {
    T* m_pData;                        // the item; null only in the sentinel
    CLinkedListElement<T>* m_pNext;    // next node of the ring
    CLinkedListElement<T>* m_pPrev;    // previous node of the ring

    // Nodes come from the record allocator, wherever they are created, in
    // its plain, placement and nothrow forms.
    static void* operator new(std::size_t size) { return CRecordAllocator::Allocate(size); }
    static void operator delete(void* node, std::size_t size) noexcept {
        CRecordAllocator::Release(node, size);
    }
    static void* operator new(std::size_t, void* storage) noexcept { return storage; }
    static void operator delete(void*, void*) noexcept {}
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
        return CRecordAllocator::AllocateNoThrow(size);
    }
    static void operator delete(void* node, const std::nothrow_t&) noexcept {
        CRecordAllocator::ReleaseUnconstructed(node);
    }
};

template <class T>
class CLinkedList {
public:
    CLinkedListElement<T>* m_pHead;    // the sentinel
    std::int32_t* m_pRefCount;         // number of handles that hold the ring

    // A new ring: a sentinel linked to itself and a count of 1. The two live
    // in one allocation, so an empty list costs one allocation, not two.
    CLinkedList() {
        RingBlock* block = new RingBlock;
        m_pHead = &block->sentinel;
        m_pRefCount = &block->count;
        m_pHead->m_pData = nullptr;
        m_pHead->m_pNext = m_pHead;
        m_pHead->m_pPrev = m_pHead;
        block->count = 1;
    }

    // Shares the source's ring.
    CLinkedList(const CLinkedList& source)
        : m_pHead(source.m_pHead), m_pRefCount(source.m_pRefCount) {
        ++*m_pRefCount;
    }

    // Takes a share of the source's ring before it gives up its own, so that
    // self-assignment and assignment between holders of one ring keep it.
    CLinkedList& operator=(const CLinkedList& source) {
        ++*source.m_pRefCount;
        Release();
        m_pHead = source.m_pHead;
        m_pRefCount = source.m_pRefCount;
        return *this;
    }

    ~CLinkedList() { Release(); }

    // True when this handle is the only holder of its ring: its owner must
    // then delete the items before the ring goes.
    bool IsLastShare() const { return *m_pRefCount == 1; }

    bool IsEmpty() const { return m_pHead->m_pNext == m_pHead; }

    // The node of the first item, or the sentinel when the list is empty.
    CLinkedListElement<T>* First() const { return m_pHead->m_pNext; }

    // Appends an item at the tail in constant time. The node is allocated
    // before anything is linked, so a failed allocation leaves the list as
    // it was.
    CLinkedListElement<T>* AddTail(T* item) {
        CLinkedListElement<T>* node = new CLinkedListElement<T>;
        node->m_pData = item;
        node->m_pPrev = m_pHead->m_pPrev;
        node->m_pNext = m_pHead;
        m_pHead->m_pPrev->m_pNext = node;
        m_pHead->m_pPrev = node;
        return node;
    }

    // Unlinks and frees a node; the item is not touched. Never pass the
    // sentinel.
    static void RemoveNode(CLinkedListElement<T>* node) {
        node->m_pNext->m_pPrev = node->m_pPrev;
        node->m_pPrev->m_pNext = node->m_pNext;
        delete node;
    }

    // Number of items, counted by walking.
    std::size_t Count() const {
        std::size_t count = 0;
        for (const CLinkedListElement<T>* node = m_pHead->m_pNext;
             node != nullptr && node->m_pData != nullptr; node = node->m_pNext) {
            ++count;
        }
        return count;
    }

    // Deletes every item (through `delete`) and removes its node, walking
    // forward from the first. Every holder of the ring then sees it empty.
    void DeleteAllItems() {
        CLinkedListElement<T>* node = m_pHead->m_pNext;
        while (node != nullptr && node->m_pData != nullptr) {
            CLinkedListElement<T>* next = node->m_pNext;
            delete node->m_pData;
            RemoveNode(node);
            node = next;
        }
    }

private:
    struct RingBlock {
        CLinkedListElement<T> sentinel;
        std::int32_t count;

        static void* operator new(std::size_t size) { return CRecordAllocator::Allocate(size); }
        static void operator delete(void* block, std::size_t size) noexcept {
            CRecordAllocator::Release(block, size);
        }
    };

    // Gives up one share; the last one frees the nodes (not the items), the
    // sentinel and the count.
    void Release() {
        if (--*m_pRefCount != 0) return;
        CLinkedListElement<T>* node = m_pHead->m_pNext;
        while (node != m_pHead) {
            CLinkedListElement<T>* next = node->m_pNext;
            delete node;
            node = next;
        }
        // The sentinel is the block's first member.
        delete reinterpret_cast<RingBlock*>(m_pHead);
        m_pHead = nullptr;
        m_pRefCount = nullptr;
    }
};

#endif
