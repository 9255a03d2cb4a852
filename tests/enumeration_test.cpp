// Counting, listing and bulk-writing sections and keys.
#include <gtest/gtest.h>

#include <string>

#include "tests/ini_test_util.h"

namespace {

using ini_test::Dump;

// Checks how a profile counts, copies out and bulk-writes its sections and keys. A test starts
// from its own empty profile, fills it through SetKey and then compares what the listing calls
// report with what was stored. GetSections and GetKeys hand over arrays that the caller frees with
// delete[]. SetKeys goes the other way and merges an array of entries into a section. Where the
// modified flag matters, it must be 0 before the call under test, so that its later value speaks
// for that call alone.
class Enumeration : public ::testing::Test {
protected:
    CXmlProfile profile;
};

TEST_F(Enumeration, SectionsInListOrderWithFlagsAsStored) {
    CXmlProfileSectionEntry* entries = nullptr;
    EXPECT_EQ(profile.GetNumSections(), 0u);
    EXPECT_EQ(profile.GetSections(&entries), 0u);
    EXPECT_EQ(entries, nullptr);  // left as it was

    profile.SetKey("A", "k", "1", 0);
    profile.SetKey("B", "k", "1", 0);
    profile.SetKey("C", "k", "1", 0);
    // The flag is 2 rather than 1 to show that the number comes back as stored and is not reduced
    // to 0 or 1.
    profile.SetReadOnly(profile.FindSection("B"), 2);
    // Three sections exist, yet a null out pointer gives 0, so this 0 does not mean an empty
    // profile.
    EXPECT_EQ(profile.GetSections(nullptr), 0u);
    EXPECT_EQ(profile.GetNumSections(), 3u);
    ASSERT_EQ(profile.GetSections(&entries), 3u);
    ASSERT_NE(entries, nullptr);
    EXPECT_EQ(entries[0].m_strName, "A");
    EXPECT_EQ(entries[1].m_strName, "B");
    EXPECT_EQ(entries[2].m_strName, "C");
    EXPECT_EQ(entries[0].m_bReadOnly, 0);
    EXPECT_EQ(entries[1].m_bReadOnly, 2);
    EXPECT_EQ(entries[2].m_bReadOnly, 0);
    delete[] entries;
}

TEST_F(Enumeration, KeysAreCopiesWithoutTheirNumbers) {
    // SetKey returns the key's list node, so the numbers can be set on the stored key itself. They
    // are nonzero here so that the zeros in the copies below prove something.
    profile.SetKey("S", "a", "1", 0)->m_pData->m_nXsFlag = 4;
    profile.SetKey("S", "b", "2", 3)->m_pData->m_nSjFlag = -1;
    EXPECT_EQ(profile.GetNumKeys("s"), 2u);

    CXmlProfileKey* keys = nullptr;
    ASSERT_EQ(profile.GetKeys("s", &keys), 2u);
    EXPECT_EQ(keys[0].m_strName, "a");
    EXPECT_EQ(keys[0].m_strValue, "1");
    EXPECT_EQ(keys[1].m_strName, "b");
    EXPECT_EQ(keys[1].m_strValue, "2");
    EXPECT_EQ(keys[1].m_bReadOnly, 3);
    EXPECT_EQ(keys[0].m_nXsFlag, 0);
    EXPECT_EQ(keys[1].m_nSjFlag, 0);

    // A snapshot: changing it changes the profile only when written back.
    keys[0].m_strValue = "changed";
    EXPECT_EQ(profile.GetKey("S", "a", nullptr), "1");
    profile.m_bModified = 0;
    // The result is no count: 1 means that at least one entry was stored, even when others were
    // refused.
    EXPECT_EQ(profile.SetKeys("S", keys, 2), 1);  // "b" is read-only, "a" is stored
    EXPECT_EQ(profile.GetKey("S", "a", nullptr), "changed");
    EXPECT_EQ(profile.m_bModified, 1);
    delete[] keys;
}

TEST_F(Enumeration, NothingToListLeavesThePointerAlone) {
    // Two calls are needed because a null value removes a key only when the key is already there;
    // the first call puts section and key in place.
    profile.SetKey("Empty", "k", nullptr, 0);
    profile.SetKey("Empty", "k", nullptr, 0);  // now a section without keys
    CXmlProfileKey* keys = nullptr;
    // The cast gives the list one element type; a bare nullptr beside string literals would not
    // compile.
    for (const char* name : {"Missing", "", static_cast<const char*>(nullptr), "Empty"}) {
        EXPECT_EQ(profile.GetNumKeys(name), 0u);
        EXPECT_EQ(profile.GetKeys(name, &keys), 0u);
        EXPECT_EQ(keys, nullptr);
    }
    profile.SetKey("Full", "k", "v", 0);
    EXPECT_EQ(profile.GetKeys("Full", nullptr), 0u);
}

TEST_F(Enumeration, SetKeysMergesWithSetKeyRules) {
    // "K" and "k" both reach the stored k, whose value goes from old to 2 to 3. The other three
    // names match nothing and are appended after keep.
    CXmlProfileKey entries[] = {{"new", "1", 2}, {"K", "2", 0}, {"", "e", 0}, {"k", "3", 0}, {"x", "", 0}};
    profile.SetKey("S", "k", "old", 0);
    profile.SetKey("S", "keep", "kept", 0);
    // A limit of 0 means no limit: the replacing value "3" is still stored whole.
    profile.m_nMaxValueLen = 0;
    EXPECT_EQ(profile.SetKeys("s", entries, 5), 1);
    // The later entry of a name wins, the existing name stays, new keys keep
    // their flags, an empty name appends, unnamed keys stay.
    EXPECT_EQ(Dump(profile),
              "[S] ro=0\n  k=3 ro=0 xs=0 sj=0\n  keep=kept ro=0 xs=0 sj=0\n"
              "  new=1 ro=2 xs=0 sj=0\n  =e ro=0 xs=0 sj=0\n  x= ro=0 xs=0 sj=0\n");

    // A missing section is created, with the keys in array order.
    CXmlProfileKey more[] = {{"b", "1", 0}, {"a", "2", 0}};
    EXPECT_EQ(profile.SetKeys("T", more, 2), 1);
    EXPECT_EQ(Dump(profile).substr(Dump(profile).find("[T]")),
              "[T] ro=0\n  b=1 ro=0 xs=0 sj=0\n  a=2 ro=0 xs=0 sj=0\n");
}

TEST_F(Enumeration, SetKeysRefusals) {
    CXmlProfileKey entries[] = {{"a", "1", 0}, {"b", "2", 0}};
    EXPECT_EQ(profile.SetKeys("S", entries, 0), 0);
    EXPECT_EQ(profile.SetKeys("S", nullptr, 2), 0);
    EXPECT_EQ(profile.SetKeys("", entries, 2), 0);
    EXPECT_EQ(profile.SetKeys(nullptr, entries, 2), 0);
    EXPECT_EQ(Dump(profile), "");
    EXPECT_EQ(profile.m_bModified, 0);

    // A read-only section refuses every entry.
    profile.SetKey("Lock", "a", "old", 0);
    profile.SetReadOnly(profile.FindSection("Lock"), 1);
    profile.m_bModified = 0;
    EXPECT_EQ(profile.SetKeys("Lock", entries, 2), 0);
    EXPECT_EQ(profile.GetKey("Lock", "a", nullptr), "old");
    // "b" was not in the section before, so a count of 1 shows that the section's flag stops
    // additions as well as replacements.
    EXPECT_EQ(profile.GetNumKeys("Lock"), 1u);
    EXPECT_EQ(profile.m_bModified, 0);

    // Only the first key read-only: the second is still stored.
    profile.SetKey("Half", "a", "old", 1);
    profile.SetKey("Half", "b", "old", 0);
    EXPECT_EQ(profile.SetKeys("Half", entries, 2), 1);
    EXPECT_EQ(profile.GetKey("Half", "a", nullptr), "old");
    EXPECT_EQ(profile.GetKey("Half", "b", nullptr), "2");
}

TEST_F(Enumeration, SetKeysCutsReplacedValuesOnly) {
    profile.SetKey("S", "k", "old", 0);
    // With a limit of 3, "abcdef" replacing the value of k becomes "abc", while the new key n
    // keeps all six characters.
    profile.m_nMaxValueLen = 3;
    CXmlProfileKey entries[] = {{"k", "abcdef", 0}, {"n", "abcdef", 0}};
    EXPECT_EQ(profile.SetKeys("S", entries, 2), 1);
    EXPECT_EQ(profile.GetKey("S", "k", nullptr), "abc");
    EXPECT_EQ(profile.GetKey("S", "n", nullptr), "abcdef");
}

}  // namespace
