/*
 * Constructs, copies and destroys the key, section and section entry records, and routes new and
 * delete of keys and sections through CRecordAllocator. A key owns its strings outright, while a
 * section holds its keys in a linked ring that several sections can share. Copying or assigning a
 * section joins the source's ring instead of cloning its keys, and the last section to leave a
 * ring deletes them.
 */
#include "vevore/records.h"

namespace {

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }

// Null builds the empty string without measuring "": the loads create
// every key with the default arguments and then fill it.
std::string StringOf(const char* text) { return text != nullptr ? std::string(text) : std::string(); }

}  // namespace

// --- CXmlProfileKey ----------------------------------------------------------

CXmlProfileKey::CXmlProfileKey(const char* name, const char* value, int readonly)
    : m_strName(StringOf(name)),
      m_strValue(StringOf(value)),
      m_bReadOnly(readonly),
      m_nXsFlag(0),
      m_nSjFlag(0) {}

CXmlProfileKey::CXmlProfileKey(const CXmlProfileKey& source) = default;

CXmlProfileKey& CXmlProfileKey::operator=(const CXmlProfileKey& source) = default;

CXmlProfileKey::~CXmlProfileKey() = default;

// Refills an existing key, taking null as empty; m_nXsFlag and m_nSjFlag keep their old values,
// unlike after construction.
void CXmlProfileKey::Init(const char* name, const char* value, int readonly) {
    m_strName = OrEmpty(name);
    m_strValue = OrEmpty(value);
    m_bReadOnly = readonly;
}

void* CXmlProfileKey::operator new(std::size_t size) { return CRecordAllocator::Allocate(size); }

void CXmlProfileKey::operator delete(void* record, std::size_t size) noexcept {
    CRecordAllocator::Release(record, size);
}

// Declared because a class with its own operator new hides the global placement form.
void* CXmlProfileKey::operator new(std::size_t, void* storage) noexcept { return storage; }

void CXmlProfileKey::operator delete(void*, void*) noexcept {}

void* CXmlProfileKey::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CRecordAllocator::AllocateNoThrow(size);
}

// The language calls this when a constructor throws after the nothrow new above, and passes no
// size.
void CXmlProfileKey::operator delete(void* record, const std::nothrow_t&) noexcept {
    CRecordAllocator::ReleaseUnconstructed(record);
}

// --- CXmlProfileSection --------------------------------------------------------

CXmlProfileSection::CXmlProfileSection() : m_bReadOnly(0) {}

CXmlProfileSection::CXmlProfileSection(CXmlProfileSection& source)
    : m_strName(source.m_strName), m_bReadOnly(source.m_bReadOnly), m_Keys(source.m_Keys) {}

CXmlProfileSection& CXmlProfileSection::operator=(const CXmlProfileSection& source) {
    m_strName = source.m_strName;
    m_bReadOnly = source.m_bReadOnly;
    // On self-assignment the heads are equal, and emptying the ring would destroy the very keys
    // being assigned. The check must precede the assignment of m_Keys, which lets go of the old
    // ring.
    if (m_Keys.m_pHead != source.m_Keys.m_pHead && m_Keys.IsLastShare()) {
        // This section is the last holder of its former ring: its keys go.
        m_Keys.DeleteAllItems();
    }
    m_Keys = source.m_Keys;
    return *this;
}

CXmlProfileSection::~CXmlProfileSection() {
    // Members are destroyed after this body, so this section still counts as a holder here. With
    // two sections on one ring, the first destroyed leaves the keys and the second deletes them.
    if (m_Keys.IsLastShare()) m_Keys.DeleteAllItems();
    // m_Keys' own destructor then frees the sentinel and the count.
}

void* CXmlProfileSection::operator new(std::size_t size) {
    return CRecordAllocator::Allocate(size);
}

void CXmlProfileSection::operator delete(void* record, std::size_t size) noexcept {
    CRecordAllocator::Release(record, size);
}

void* CXmlProfileSection::operator new(std::size_t, void* storage) noexcept { return storage; }

void CXmlProfileSection::operator delete(void*, void*) noexcept {}

void* CXmlProfileSection::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return CRecordAllocator::AllocateNoThrow(size);
}

void CXmlProfileSection::operator delete(void* record, const std::nothrow_t&) noexcept {
    CRecordAllocator::ReleaseUnconstructed(record);
}

// --- CXmlProfileSectionEntry ---------------------------------------------------

CXmlProfileSectionEntry::CXmlProfileSectionEntry() : m_bReadOnly(0) {}

CXmlProfileSectionEntry::CXmlProfileSectionEntry(const CXmlProfileSectionEntry& source) = default;

CXmlProfileSectionEntry& CXmlProfileSectionEntry::operator=(
    const CXmlProfileSectionEntry& source) = default;

CXmlProfileSectionEntry::~CXmlProfileSectionEntry() = default;
