// The memory of records and list nodes.
//
// CXmlProfileKey, CXmlProfileSection and CLinkedListElement declare their
// own operator new and operator delete, which come here; a host's `new
// CXmlProfileKey` and `delete key` take the same road as the library's own,
// so records stay free to move between host and library. They declare the
// placement form (`new (storage) CXmlProfileKey(...)`, the caller's
// storage, nothing allocated) and the nothrow form (`new (std::nothrow)
// CXmlProfileKey(...)`, null when memory runs out) too, as the global
// operators have them. Arrays of records (`new CXmlProfileKey[n]`) use the
// global operators as before.
//
// Contract: Release(block, size) takes a block from Allocate or
// AllocateNoThrow with the same size, once. Allocate throws std::bad_alloc
// when memory runs out.
//
// Thread-safety: every function may be called from any thread at any time,
// also Release of a block that another thread allocated (a profile handed
// to another thread). Small blocks come from pools of the module that give
// their memory back as records are deleted, and at the module's unload;
// builds made with VEVORE_RECORD_POOL off (the sanitizer builds) use the
// global operators for every block.
#ifndef VEVORE_RECORD_ALLOCATOR_H
#define VEVORE_RECORD_ALLOCATOR_H

#include <cstddef>

#include "vevore/export.h"

class VEVORE_API CRecordAllocator {
public:
    static void* Allocate(std::size_t size);
    static void Release(void* block, std::size_t size) noexcept;

    // Allocate that returns null instead of throwing.
    static void* AllocateNoThrow(std::size_t size) noexcept;
    // Gives back a block from AllocateNoThrow whose object's constructor
    // threw, by the thread that allocated it (the nothrow form's operator
    // delete, which is not told the size).
    static void ReleaseUnconstructed(void* block) noexcept;
};

#endif
