// Records made with the placement and nothrow forms of new, as host code
// wrote them before records had allocation functions of their own.
#include <gtest/gtest.h>

#include <cstddef>
#include <new>
#include <stdexcept>

#include <vevore/vevore.h>

#include "runtime/record_pool.h"
#include "tests/bytes_in_use.h"

namespace {

TEST(RecordForms, PlacementNewBuildsRecordsInTheCallersStorage) {
    alignas(CXmlProfileKey) unsigned char keyStorage[sizeof(CXmlProfileKey)];
    CXmlProfileKey* key = new (keyStorage) CXmlProfileKey("name", "value", 1);
    EXPECT_EQ(static_cast<void*>(key), static_cast<void*>(keyStorage));
    EXPECT_EQ(key->m_strName, "name");
    EXPECT_EQ(key->m_strValue, "value");
    EXPECT_EQ(key->m_bReadOnly, 1);

    alignas(CXmlProfileSection) unsigned char sectionStorage[sizeof(CXmlProfileSection)];
    CXmlProfileSection* section = new (sectionStorage) CXmlProfileSection;
    EXPECT_EQ(static_cast<void*>(section), static_cast<void*>(sectionStorage));
    section->m_strName = "S";

    using KeyNode = CLinkedListElement<CXmlProfileKey>;
    alignas(KeyNode) unsigned char nodeStorage[sizeof(KeyNode)];
    KeyNode* node = new (nodeStorage) KeyNode{key, nullptr, nullptr};
    EXPECT_EQ(static_cast<void*>(node), static_cast<void*>(nodeStorage));
    EXPECT_EQ(node->m_pData, key);

    // A record in the caller's storage serves like any other, until the
    // caller ends it.
    section->m_Keys.AddTail(new CXmlProfileKey(*key));
    EXPECT_EQ(section->m_Keys.First()->m_pData->m_strValue, "value");
    node->~KeyNode();
    section->~CXmlProfileSection();
    key->~CXmlProfileKey();
}

TEST(RecordForms, NothrowNewMakesRecordsThatTheLibraryDeletes) {
    CXmlProfileKey* key = new (std::nothrow) CXmlProfileKey("name", "value", 0);
    ASSERT_NE(key, nullptr);
    CXmlProfileSection* section = new (std::nothrow) CXmlProfileSection;
    ASSERT_NE(section, nullptr);
    auto* node = new (std::nothrow) CLinkedListElement<CXmlProfileKey>{key, nullptr, nullptr};
    ASSERT_NE(node, nullptr);
    delete node;

    section->m_strName = "S";
    section->m_Keys.AddTail(key);
    {
        CXmlProfile profile;
        profile.m_Sections.AddTail(section);
        EXPECT_EQ(profile.GetProfileStringA("S", "name", "missing"), "value");
    }  // the profile deletes section and key
}

// A record type of the host, of the given size, whose constructor throws
// after the record's own constructor ran.
template <std::size_t Extra>
struct ThrowingKey : CXmlProfileKey {
    char extra[Extra];
    ThrowingKey() : CXmlProfileKey("name", "a value too long for the short string buffer", 0) {
        throw std::runtime_error("refused");
    }
};

template <class Record>
void ThrowFromNothrowNew(int times) {
    for (int i = 0; i < times; ++i) {
        EXPECT_THROW(static_cast<void>(new (std::nothrow) Record), std::runtime_error);
    }
}

// The memory of a record whose constructor throws goes back, both for a
// size the pools serve and for a larger one.
TEST(RecordForms, NothrowNewGivesTheMemoryBackWhenTheConstructorThrows) {
    static_assert(sizeof(ThrowingKey<8>) <= vevore::record_pool::kLargestPooled);
    static_assert(sizeof(ThrowingKey<400>) > vevore::record_pool::kLargestPooled);
    const std::size_t blocksBefore = vevore::record_pool::BlocksHeld();
#ifndef _WIN32
    const std::size_t bytesBefore = vevore_test::BytesInUse();
#endif
    ThrowFromNothrowNew<ThrowingKey<8>>(20000);
    ThrowFromNothrowNew<ThrowingKey<400>>(20000);
    EXPECT_LE(vevore::record_pool::BlocksHeld(), blocksBefore + 1);
#ifndef _WIN32
    EXPECT_LT(vevore_test::BytesInUse(), bytesBefore + (std::size_t{1} << 20));
#endif
}

}  // namespace
