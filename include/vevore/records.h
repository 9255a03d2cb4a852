// The records a profile keeps in its lists and hands to its hosts.
//
// Strings are bytes in the library's ANSI code page (see VevOre_SetCodePage).
// Wherever a record takes a `const char*` for a string field, null gives the
// empty string.
#ifndef VEVORE_RECORDS_H
#define VEVORE_RECORDS_H

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

#include "vevore/export.h"
#include "vevore/linked_list.h"

// One key: a name, a string value, a read-only flag and two numbers that the
// XML profile file carries ("xsflag", "sjflag") and the library never reads.
class VEVORE_API CXmlProfileKey {
public:
    std::string m_strName;
    std::string m_strValue;
    std::int32_t m_bReadOnly;   // non-zero: SetKey refuses to change or delete the key
    std::int32_t m_nXsFlag;
    std::int32_t m_nSjFlag;

    // Arrays of keys (GetKeys) are built with this constructor's defaults.
    CXmlProfileKey(const char* name = nullptr, const char* value = nullptr, int readonly = 0);
    CXmlProfileKey(const CXmlProfileKey& source);
    CXmlProfileKey& operator=(const CXmlProfileKey& source);
    ~CXmlProfileKey();

    // Sets name, value and read-only flag; the two numbers keep their values.
    void Init(const char* name, const char* value, int readonly);

    // Single records come from the record allocator (vevore/record_allocator.h),
    // in its plain, placement and nothrow forms.
    static void* operator new(std::size_t size);
    static void operator delete(void* record, std::size_t size) noexcept;
    static void* operator new(std::size_t size, void* storage) noexcept;
    static void operator delete(void* record, void* storage) noexcept;
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* record, const std::nothrow_t&) noexcept;
};

// One section: a name, a read-only flag and its keys. Copies share the key
// ring; the keys are deleted by the last section that holds it.
class VEVORE_API CXmlProfileSection {
public:
    std::string m_strName;
    std::int32_t m_bReadOnly;   // non-zero: SetKey refuses every change inside it
    CLinkedList<CXmlProfileKey> m_Keys;

    CXmlProfileSection();
    CXmlProfileSection(CXmlProfileSection& source);
    CXmlProfileSection& operator=(const CXmlProfileSection& source);
    ~CXmlProfileSection();

    // Single records come from the record allocator (vevore/record_allocator.h),
    // in its plain, placement and nothrow forms.
    static void* operator new(std::size_t size);
    static void operator delete(void* record, std::size_t size) noexcept;
    static void* operator new(std::size_t size, void* storage) noexcept;
    static void operator delete(void* record, void* storage) noexcept;
    static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
    static void operator delete(void* record, const std::nothrow_t&) noexcept;
};

// Summary of one section, as GetSections hands it out.
class VEVORE_API CXmlProfileSectionEntry {
public:
    std::string m_strName;
    std::int32_t m_bReadOnly;

    CXmlProfileSectionEntry();
    CXmlProfileSectionEntry(const CXmlProfileSectionEntry& source);
    CXmlProfileSectionEntry& operator=(const CXmlProfileSectionEntry& source);
    ~CXmlProfileSectionEntry();
};

#endif
