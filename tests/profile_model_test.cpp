// The list container, the records and the profile object in memory.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <vevore/vevore.h>

namespace {

// Assigns an object to itself through a second name, as a host might by
// accident; written so that compilers do not flag the test's own intent.
template <class T>
void AssignToItself(T& object) {
    T& alias = object;
    object = alias;
}

using SectionNode = CXmlProfile::SectionNode;
using KeyNode = CXmlProfile::KeyNode;

// Collects the item pointers in list order. The ring closes on its sentinel, whose m_pData is
// null, and that ends the walk. The items still belong to whoever owned them before.
template <class T>
std::vector<T*> Items(const CLinkedList<T>& list) {
    std::vector<T*> items;
    for (auto* node = list.m_pHead->m_pNext; node != nullptr && node->m_pData != nullptr;
         node = node->m_pNext) {
        items.push_back(node->m_pData);
    }
    return items;
}

// A missing section and a section without keys both give an empty result, so a test that must tell
// them apart has to check the section as well.
std::vector<std::string> KeyNames(CXmlProfile& profile, const char* section) {
    std::vector<std::string> names;
    SectionNode* node = profile.FindSection(section);
    if (node == nullptr) return names;
    for (CXmlProfileKey* key : Items(node->m_pData->m_Keys)) names.push_back(key->m_strName);
    return names;
}

// Gives the names as they are stored, so a test can see which spelling survived a lookup that
// ignores case.
std::vector<std::string> SectionNames(CXmlProfile& profile) {
    std::vector<std::string> names;
    for (CXmlProfileSection* section : Items(profile.m_Sections)) names.push_back(section->m_strName);
    return names;
}

// Counts its own destructions, to see who deletes the items of a ring.
struct Tracked {
    explicit Tracked(int* destroyed) : destroyed(destroyed) {}
    ~Tracked() { ++*destroyed; }
    // The counter lives outside the object, so it can still be read after the object is gone.
    int* destroyed;
};

}  // namespace

TEST(LinkedList, NewRingIsSentinelAlone) {
    CLinkedList<int> list;
    EXPECT_EQ(list.m_pHead->m_pData, nullptr);
    // In an empty ring the sentinel is its own neighbour on both sides, so adding and removing
    // need no special case for the ends.
    EXPECT_EQ(list.m_pHead->m_pNext, list.m_pHead);
    EXPECT_EQ(list.m_pHead->m_pPrev, list.m_pHead);
    EXPECT_EQ(*list.m_pRefCount, 1);
    EXPECT_TRUE(Items(list).empty());
}

TEST(LinkedList, AppendKeepsOrderAndRemoveRelinksBothWays) {
    int a = 1, b = 2, c = 3;
    CLinkedList<int> list;
    // The list stores the addresses it is given, so the locals can be compared by pointer
    // afterwards.
    list.AddTail(&a);
    CLinkedListElement<int>* middle = list.AddTail(&b);
    list.AddTail(&c);
    EXPECT_EQ(Items(list), (std::vector<int*>{&a, &b, &c}));

    // The neighbours are fetched before the removal. The checks below then follow links between
    // nodes that are still in the ring and do not touch the removed one.
    CLinkedListElement<int>* first = list.First();
    CLinkedListElement<int>* last = list.m_pHead->m_pPrev;
    // RemoveNode is given no list, only the node, and finds what it must relink through the node's
    // own neighbours.
    CLinkedList<int>::RemoveNode(middle);
    EXPECT_EQ(first->m_pNext, last);
    EXPECT_EQ(last->m_pPrev, first);
    EXPECT_EQ(Items(list), (std::vector<int*>{&a, &c}));
}

TEST(LinkedList, SharesCountHoldersAndSelfAssignmentKeepsRing) {
    int a = 1;
    CLinkedList<int> list;
    list.AddTail(&a);
    {
        // A copy takes the same ring and raises the shared count from 1 to 2; no nodes are
        // duplicated.
        CLinkedList<int> copy(list);
        EXPECT_EQ(copy.m_pHead, list.m_pHead);
        EXPECT_EQ(*list.m_pRefCount, 2);
        // Both sides already hold this ring, so giving up one hold and taking another must leave
        // the count at 2.
        copy = list;
        EXPECT_EQ(*list.m_pRefCount, 2);
    }
    EXPECT_EQ(*list.m_pRefCount, 1);
    // The list is now the only holder. An assignment that let go of the old ring before taking the
    // new one would reach 0 and free the ring it is about to keep.
    AssignToItself(list);
    EXPECT_EQ(*list.m_pRefCount, 1);
    EXPECT_EQ(Items(list), std::vector<int*>{&a});
}

TEST(LinkedList, ReleaseNeverDeletesItems) {
    int destroyed = 0;
    // The item is a local, so a list that deleted its items would be deleting an object that did
    // not come from new.
    Tracked item(&destroyed);
    {
        CLinkedList<Tracked> list;
        list.AddTail(&item);
    }
    // The item is still alive here, so any count above 0 could only come from the list.
    EXPECT_EQ(destroyed, 0);
}

TEST(Records, KeyConstructionAndInit) {
    CXmlProfileKey byDefault;
    CXmlProfileKey fromNulls(nullptr, nullptr, 0);
    // Null pointers passed as name and value must give the same empty key as the default
    // constructor.
    for (const CXmlProfileKey* key : {&byDefault, &fromNulls}) {
        EXPECT_EQ(key->m_strName, "");
        EXPECT_EQ(key->m_strValue, "");
        EXPECT_EQ(key->m_bReadOnly, 0);
        EXPECT_EQ(key->m_nXsFlag, 0);
        EXPECT_EQ(key->m_nSjFlag, 0);
    }

    CXmlProfileKey key("k", "v", 7);
    // The flag is kept as the number given, 7, and is not reduced to 1.
    EXPECT_EQ(key.m_bReadOnly, 7);
    key.m_nXsFlag = 3;
    key.m_nSjFlag = 4;
    // Init sets only the name, the value and the read-only flag. A null value clears the old "v",
    // while the two numbers set above stay at 3 and 4.
    key.Init("n", nullptr, 0);
    EXPECT_EQ(key.m_strName, "n");
    EXPECT_EQ(key.m_strValue, "");
    EXPECT_EQ(key.m_nXsFlag, 3);
    EXPECT_EQ(key.m_nSjFlag, 4);

    CXmlProfileKey copy(key);
    EXPECT_EQ(copy.m_nXsFlag, 3);
    CXmlProfileKey assigned;
    assigned = key;
    EXPECT_EQ(assigned.m_nSjFlag, 4);
}

TEST(Records, SectionCopiesShareKeysAndLastHolderDeletesThem) {
    auto* source = new CXmlProfileSection;
    source->m_strName = "S";
    // The copy is made before any key exists, so the key added next can reach it only through a
    // shared ring.
    auto* copy = new CXmlProfileSection(*source);
    // Keys must come from new, because a section deletes its keys when it is the last holder; a
    // plain CLinkedList leaves its items alone.
    source->m_Keys.AddTail(new CXmlProfileKey("k", "v"));
    ASSERT_EQ(Items(copy->m_Keys).size(), 1u);

    // The copy still holds the ring, so deleting the source must not take the key with it.
    delete source;
    ASSERT_EQ(Items(copy->m_Keys).size(), 1u);
    EXPECT_EQ(Items(copy->m_Keys)[0]->m_strValue, "v");
    EXPECT_EQ(copy->m_strName, "S");
    delete copy;  // leak checkers see the key go here
}

TEST(Records, SectionAssignment) {
    CXmlProfileSection a;
    a.m_Keys.AddTail(new CXmlProfileKey("old", "1"));
    // The section is the only holder of its keys. Releasing them before noticing the
    // self-assignment would delete "old" and leave nothing to copy back.
    AssignToItself(a);
    EXPECT_EQ(Items(a.m_Keys).size(), 1u);
    EXPECT_EQ(*a.m_Keys.m_pRefCount, 1);

    CXmlProfileSection b;
    b.m_strName = "B";
    b.m_bReadOnly = 2;
    b.m_Keys.AddTail(new CXmlProfileKey("new", "2"));
    // Drops a's hold on the ring with "old", of which it was the last holder, and joins b's ring.
    // The count below is therefore 2, one for each section.
    a = b;
    EXPECT_EQ(a.m_strName, "B");
    EXPECT_EQ(a.m_bReadOnly, 2);
    ASSERT_EQ(Items(a.m_Keys).size(), 1u);
    EXPECT_EQ(Items(a.m_Keys)[0]->m_strName, "new");
    EXPECT_EQ(*b.m_Keys.m_pRefCount, 2);
}

TEST(Profile, NewProfileDefaults) {
    CXmlProfile profile;
    EXPECT_EQ(profile.IsFileOpen(), 0);
    EXPECT_EQ(profile.Validate(), 1);
    // An empty profile gives null here and not the sentinel, so a caller has to test the result
    // before it reads m_pData.
    EXPECT_EQ(profile.GetFirst(), nullptr);
    EXPECT_EQ(profile.m_bSkipDupKeys, 1);
    EXPECT_EQ(profile.m_nEncoding, CXmlProfile::ENCODING_AUTO);
    EXPECT_EQ(profile.m_nMaxValueLen, 0);
    EXPECT_EQ(profile.m_bModified, 0);
    const std::vector<std::string> vocabulary{
        profile.m_strTagProfile,   profile.m_strTagSection, profile.m_strTagKey,
        profile.m_strAttrName,     profile.m_strAttrValue,  profile.m_strAttrReadOnly,
        profile.m_strAttrXsFlag,   profile.m_strAttrSjFlag};
    // These are the names a load looks for when the host sets no vocabulary of its own.
    EXPECT_EQ(vocabulary, (std::vector<std::string>{"profile", "section", "key", "name", "value",
                                                    "readonly", "xsflag", "sjflag"}));
    EXPECT_EQ(profile.m_nWriteBufSize, 0u);
    EXPECT_EQ(profile.m_pWriteBuf, nullptr);
}

TEST(Profile, CopiesShareSectionsBothWays) {
    auto* source = new CXmlProfile;
    source->SetKey("A", "x", "1", 0);
    source->m_strFileName = "f.xml";
    // Only the flag is set and no file is opened; the test needs a value other than the default to
    // see it copied.
    source->m_bFileOpen = 1;
    auto* copy = new CXmlProfile(*source);
    EXPECT_EQ(copy->m_strFileName, "f.xml");
    EXPECT_EQ(copy->m_bFileOpen, 1);
    // The flag is 1 because SetKey marked the source as modified before the copy was made.
    EXPECT_EQ(copy->m_bModified, 1);
    EXPECT_EQ(copy->m_pWriteBuf, nullptr);

    // Changes made after the copy are visible through either profile, whether they add a key to an
    // existing section or a whole new section.
    source->SetKey("A", "y", "2", 0);
    EXPECT_EQ(copy->GetKey("A", "y", nullptr), "2");
    copy->SetKey("B", "z", "3", 0);
    EXPECT_TRUE(source->IsSection("B"));

    // The copy still holds the sections, so both must outlive the profile that created them.
    delete source;
    EXPECT_EQ(SectionNames(*copy), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(copy->GetKey("A", "x", nullptr), "1");
    delete copy;
}

TEST(Profile, DeleteContentsEmptiesEveryHolderWithoutMarkingModified) {
    CXmlProfile a;
    a.SetKey("A", "x", "1", 0);
    CXmlProfile b(a);
    // SetKey has set the flag, so it is cleared first to make a later change visible. The flag
    // belongs to each profile and is not shared, unlike the sections.
    a.m_bModified = 0;
    // The deletion goes through b, yet a is empty afterwards because both hold the same ring of
    // sections.
    b.DeleteContents();
    EXPECT_EQ(a.GetFirst(), nullptr);
    EXPECT_EQ(a.m_bModified, 0);
}

TEST(Profile, AssignmentKeepsOrReplacesSections) {
    CXmlProfile a;
    a.SetKey("A", "x", "1", 0);
    AssignToItself(a);
    EXPECT_EQ(SectionNames(a), std::vector<std::string>{"A"});

    CXmlProfile b;
    b.SetKey("B", "y", "2", 0);
    b.m_strTagKey = "item";
    b.m_nMaxValueLen = 5;
    // Replaces everything in a: section A is gone, b's sections are now shared, and the vocabulary
    // and length limit come along.
    a = b;
    EXPECT_EQ(SectionNames(a), std::vector<std::string>{"B"});
    EXPECT_EQ(a.m_strTagKey, "item");
    EXPECT_EQ(a.m_nMaxValueLen, 5);
    EXPECT_EQ(*b.m_Sections.m_pRefCount, 2);
}

TEST(Profile, ValidateRules) {
    struct Case {
        const char* name;
        const char* section;
        const char* key;
        const char* value;
        int expected;
    };
    // Only the empty string fails. A single blank counts as a name and as a value, since Validate
    // does not trim.
    const Case cases[] = {
        {"complete", "S", "k", "v", 1},
        {"empty value", "S", "k", "", 0},
        {"empty key name", "S", "", "v", 0},
        {"blank name is not empty", "S", " ", " ", 1},
    };
    for (const Case& c : cases) {
        CXmlProfile profile;
        profile.SetKey(c.section, c.key, c.value, 0);
        EXPECT_EQ(profile.Validate(), c.expected) << c.name;
    }

    CXmlProfile unnamed;
    // SetKey refuses an empty section name, so the unnamed section has to be appended directly.
    unnamed.m_Sections.AddTail(new CXmlProfileSection);
    EXPECT_EQ(unnamed.Validate(), 0);

    CXmlProfile keyless;
    keyless.SetKey("S", "k", "v", 0);
    // A null value deletes the key but leaves its section in place, and a section without keys is
    // valid.
    keyless.SetKey("S", "k", nullptr, 0);
    EXPECT_EQ(keyless.Validate(), 1);
}

TEST(Profile, MillionKeysDestroyIteratively) {
    auto* profile = new CXmlProfile;
    SectionNode* section = nullptr;
    profile->SetKey("big", "k0", "v", 0);
    section = profile->FindSection("big");
    // Starts at 1 because SetKey has already added k0, so the section ends up with 1,000,000 keys.
    for (int i = 1; i < 1000000; ++i) {
        // Appending directly: SetKey by name would walk the section each time.
        section->m_pData->m_Keys.AddTail(new CXmlProfileKey("k", "v"));
    }
    for (int i = 0; i < 1000; ++i) profile->m_Sections.AddTail(new CXmlProfileSection);
    delete profile;  // must neither recurse nor take quadratic time
    SUCCEED();
}

// --- Lookup and update -------------------------------------------------------

TEST(Lookup, NullAndEmptyNamesFindNothing) {
    CXmlProfile profile;
    // The key with the empty name does exist, so the null results below show that an empty name is
    // refused, not merely absent.
    profile.SetKey("S", "", "v", 0);
    profile.m_Sections.AddTail(new CXmlProfileSection);  // a section named ""
    EXPECT_EQ(profile.FindSection(nullptr), nullptr);
    EXPECT_EQ(profile.FindSection(""), nullptr);
    EXPECT_EQ(profile.FindKey("S", ""), nullptr);
    EXPECT_EQ(profile.FindKey("S", nullptr), nullptr);
    // FindKey takes its section either as a name or as a node, and a bare nullptr would fit both,
    // so the cast picks the overload.
    EXPECT_EQ(profile.FindKey(static_cast<SectionNode*>(nullptr), "k"), nullptr);
    // The sentinel is a real node with null m_pData, so FindKey has to check the data pointer as
    // well as the node.
    EXPECT_EQ(profile.FindKey(profile.m_Sections.m_pHead, "k"), nullptr);  // the sentinel
    EXPECT_EQ(profile.IsSection(""), 0);
    EXPECT_EQ(profile.IsKey("S", ""), 0);
}

TEST(Lookup, NamesCompareWithoutCase) {
    CXmlProfile profile;
    profile.SetKey("Main", "Width", "800", 0);
    EXPECT_EQ(profile.FindSection("MAIN"), profile.GetFirst());
    // "main" finds the existing section, so Height joins it. No second section appears, and the
    // first spelling, "Main", is kept.
    profile.SetKey("main", "Height", "600", 0);
    EXPECT_EQ(SectionNames(profile), std::vector<std::string>{"Main"});
    EXPECT_EQ(KeyNames(profile, "Main"), (std::vector<std::string>{"Width", "Height"}));
    EXPECT_EQ(profile.GetKey("MAIN", "wIDTH", "x"), "800");
    EXPECT_EQ(profile.IsKey("main", "height"), 1);
}

TEST(Lookup, GetKeyDefaults) {
    CXmlProfile profile;
    profile.SetKey("S", "empty", "", 0);
    // A null default is read as an empty string, so the result is usable either way.
    EXPECT_EQ(profile.GetKey("S", "missing", nullptr), "");
    EXPECT_EQ(profile.GetKey("S", "missing", "d"), "d");
    // The default stands in only for a key that is missing. This one exists, and its empty value
    // is returned as it is.
    EXPECT_EQ(profile.GetKey("S", "empty", "d"), "");
    EXPECT_EQ(profile.GetKey(nullptr, "empty", "d"), "d");
}

TEST(SetKey, NewReadOnlyKeyInNewSection) {
    CXmlProfile profile;
    // The flag passed to SetKey locks the key alone; the section created along with it stays
    // writable.
    KeyNode* node = profile.SetKey("S", "k", "v1", 1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_pData->m_bReadOnly, 1);
    EXPECT_EQ(profile.GetReadOnly(profile.FindSection("S")), 0);
    EXPECT_EQ(profile.m_bModified, 1);

    profile.m_bModified = 0;
    // Null is the refusal. The stored value and the modified flag must both be untouched, since
    // nothing changed.
    EXPECT_EQ(profile.SetKey("S", "k", "v2", 0), nullptr);
    EXPECT_EQ(profile.GetKey("S", "k", nullptr), "v1");
    EXPECT_EQ(profile.m_bModified, 0);
}

TEST(SetKey, ReplaceKeepsNameFlagsAndNumbers) {
    CXmlProfile profile;
    KeyNode* node = profile.SetKey("S", "Key", "a", 0);
    node->m_pData->m_nXsFlag = 2;
    node->m_pData->m_nSjFlag = -1;
    // The existing node is reused, so pointers held by a host stay valid. The flag 1 passed here
    // is ignored, because the argument counts only when a key is created.
    EXPECT_EQ(profile.SetKey("S", "KEY", "b", 1), node);
    EXPECT_EQ(node->m_pData->m_strName, "Key");
    EXPECT_EQ(node->m_pData->m_strValue, "b");
    EXPECT_EQ(node->m_pData->m_bReadOnly, 0);
    EXPECT_EQ(node->m_pData->m_nXsFlag, 2);
    EXPECT_EQ(node->m_pData->m_nSjFlag, -1);
}

TEST(SetKey, LengthLimitCutsReplacedValuesOnly) {
    struct Case {
        int limit;
        const char* replacing;
        const char* stored;
    };
    // With limit 3, "abcdef" is cut to "abc" while "xyz" just fits. Zero means no limit, and a
    // negative limit leaves an empty value.
    const Case cases[] = {
        {3, "abcdef", "abc"}, {3, "xyz", "xyz"}, {3, "ab", "ab"},
        {-1, "abcdef", ""},   {0, "abcdef", "abcdef"},
    };
    for (const Case& c : cases) {
        CXmlProfile profile;
        profile.m_nMaxValueLen = c.limit;
        // Creates the key, and its six characters are stored whole even under limit 3. Only the
        // replacement further down is cut.
        profile.SetKey("S", "k", "123456", 0);
        EXPECT_EQ(profile.GetKey("S", "k", nullptr), "123456") << "a new key is never cut";
        ASSERT_NE(profile.SetKey("S", "k", c.replacing, 0), nullptr);
        EXPECT_EQ(profile.GetKey("S", "k", nullptr), c.stored) << "limit " << c.limit;
    }
}

TEST(SetKey, LengthLimitMaySplitDoubleByteCharacter) {
    CXmlProfile profile;
    profile.m_nMaxValueLen = 1;
    profile.SetKey("S", "k", "x", 0);
    // The limit counts bytes, not characters. The two bytes here are one letter in UTF-8, and a
    // limit of 1 keeps just the first of them.
    profile.SetKey("S", "k", "\xc3\xa9", 0);
    EXPECT_EQ(profile.GetKey("S", "k", nullptr), "\xc3");
}

TEST(SetKey, NullValueDeletesEveryKeyOfTheNameUnlessTheFirstIsReadOnly) {
    // Builds the order a, dup, b, DUP. The repeats are appended directly, because SetKey would
    // find the first one and replace its value.
    auto build = [](CXmlProfile& profile, int firstReadOnly, int secondReadOnly) {
        profile.SetKey("S", "a", "1", 0);
        SectionNode* section = profile.FindSection("S");
        section->m_pData->m_Keys.AddTail(new CXmlProfileKey("dup", "1", firstReadOnly));
        section->m_pData->m_Keys.AddTail(new CXmlProfileKey("b", "2", 0));
        section->m_pData->m_Keys.AddTail(new CXmlProfileKey("DUP", "3", secondReadOnly));
        profile.m_bModified = 0;
    };

    CXmlProfile second;
    build(second, 0, 1);
    // A deletion returns null just as a refusal does, so the modified flag is what tells them
    // apart. DUP goes too, although it is read-only, because only the first match is checked.
    EXPECT_EQ(second.SetKey("S", "dup", nullptr, 0), nullptr);
    EXPECT_EQ(KeyNames(second, "S"), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(second.m_bModified, 1);

    CXmlProfile first;
    build(first, 1, 0);
    // The first match is read-only, so nothing is deleted, not even the writable DUP further on.
    EXPECT_EQ(first.SetKey("S", "dup", nullptr, 0), nullptr);
    EXPECT_EQ(KeyNames(first, "S"), (std::vector<std::string>{"a", "dup", "b", "DUP"}));
    EXPECT_EQ(first.m_bModified, 0);
}

// Hosts walking the keys delete them by their own names; the name given may
// be the very string that the deletion frees.
TEST(SetKey, DeletingByTheKeysOwnNameIsSafe) {
    CXmlProfile profile;
    // Strings this long keep their text on the heap and not inside the object, so the name's
    // memory is really freed along with the key.
    const char* longName = "a-key-name-longer-than-any-small-string-buffer";
    profile.SetKey("S", longName, "1", 0);
    profile.SetKey("S", "other", "2", 0);
    SectionNode* section = profile.FindSection("S");
    // With a second key of the same name, the name is still needed for comparing after the first
    // key, which owns it, has been deleted.
    section->m_pData->m_Keys.AddTail(new CXmlProfileKey(longName, "3"));
    KeyNode* first = section->m_pData->m_Keys.First();
    EXPECT_EQ(profile.SetKey(section, first->m_pData->m_strName.c_str(), nullptr, 0), nullptr);
    EXPECT_EQ(KeyNames(profile, "S"), std::vector<std::string>{"other"});
}

TEST(SetKey, NullValueForMissingKeyCreatesItEmpty) {
    CXmlProfile profile;
    // A null value means deletion only when the key exists. For a missing key it creates one with
    // an empty value and returns its node.
    KeyNode* node = profile.SetKey("S", "k", nullptr, 0);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->m_pData->m_strValue, "");
    EXPECT_EQ(profile.IsKey("S", "k"), 1);
}

TEST(SetKey, NullKeyDeletesSectionWithReadOnlyKeys) {
    CXmlProfile profile;
    profile.SetKey("A", "x", "1", 1);
    profile.SetKey("B", "y", "2", 0);
    profile.m_bModified = 0;
    // A null key name deletes the whole section. Only the section's own flag can prevent that, so
    // the read-only key x goes with it.
    EXPECT_EQ(profile.SetKey("A", nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(SectionNames(profile), std::vector<std::string>{"B"});
    EXPECT_EQ(profile.m_bModified, 1);

    profile.m_bModified = 0;
    // No section of this name is created and none is removed, yet the profile still counts as
    // modified.
    EXPECT_EQ(profile.SetKey("Missing", nullptr, "v", 0), nullptr);
    EXPECT_EQ(SectionNames(profile), std::vector<std::string>{"B"});
    EXPECT_EQ(profile.m_bModified, 1);
}

TEST(SetKey, EmptyKeyNameAppendsEveryTime) {
    CXmlProfile profile;
    EXPECT_NE(profile.SetKey("S", "", "1", 0), nullptr);
    // An empty name is not found by lookup, so this call cannot see the first key and adds another
    // one beside it.
    EXPECT_NE(profile.SetKey("S", "", "2", 0), nullptr);
    EXPECT_EQ(KeyNames(profile, "S"), (std::vector<std::string>{"", ""}));
}

TEST(SetKey, ReadOnlySectionRefusesEverythingUntilUnlocked) {
    CXmlProfile profile;
    profile.SetKey("S", "k", "v", 0);
    SectionNode* section = profile.FindSection("S");
    // Any value other than 0 locks the section, and the number is kept as given. The call itself
    // marks the profile as modified, hence the reset below.
    profile.SetReadOnly(section, 3);
    EXPECT_EQ(profile.GetReadOnly(section), 3);
    profile.m_bModified = 0;

    // Tries the four kinds of change in turn: replacing a key, adding one, deleting one and
    // deleting the section.
    EXPECT_EQ(profile.SetKey(section, "k", "w", 0), nullptr);
    EXPECT_EQ(profile.SetKey(section, "new", "w", 0), nullptr);
    EXPECT_EQ(profile.SetKey(section, "k", nullptr, 0), nullptr);
    EXPECT_EQ(profile.SetKey(section, nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(profile.GetKey("S", "k", nullptr), "v");
    EXPECT_EQ(profile.m_bModified, 0);

    // The lock does not cover the flag itself, so a locked section can be unlocked again.
    profile.SetReadOnly(section, 0);
    EXPECT_EQ(profile.m_bModified, 1);
    EXPECT_NE(profile.SetKey(section, "k", "w", 0), nullptr);
    EXPECT_EQ(profile.SetKey(section, "k", nullptr, 0), nullptr);
    EXPECT_EQ(profile.IsKey("S", "k"), 0);
    EXPECT_EQ(profile.SetKey(section, nullptr, nullptr, 0), nullptr);
    // The section node was deleted by the call above, so from here on the section may only be
    // asked for by name.
    EXPECT_EQ(profile.IsSection("S"), 0);
}

TEST(SetKey, NullOrEmptySectionIsRefused) {
    CXmlProfile profile;
    // SetKey also takes a section name or a node, so each null needs a cast to choose the overload
    // under test.
    EXPECT_EQ(profile.SetKey(static_cast<const char*>(nullptr), "k", "v", 0), nullptr);
    EXPECT_EQ(profile.SetKey("", "k", "v", 0), nullptr);
    EXPECT_EQ(profile.SetKey(static_cast<SectionNode*>(nullptr), "k", "v", 0), nullptr);
    EXPECT_EQ(profile.GetFirst(), nullptr);
    EXPECT_EQ(profile.m_bModified, 0);
}

TEST(SetKey, ReadOnlyFlagsStoredAsGivenAndMarkModified) {
    CXmlProfile profile;
    KeyNode* key = profile.SetKey("S", "k", "v", 0);
    profile.m_bModified = 0;
    profile.SetReadOnly(key, 5);
    EXPECT_EQ(profile.GetReadOnly(key), 5);
    EXPECT_EQ(profile.m_bModified, 1);
    profile.m_bModified = 0;
    profile.SetReadOnly(key, 5);  // unchanged value still counts as a change
    EXPECT_EQ(profile.m_bModified, 1);

    profile.m_bModified = 0;
    // A null node is ignored, so the modified flag must stay 0; reading the flag of a null key
    // gives 0.
    profile.SetReadOnly(static_cast<KeyNode*>(nullptr), 1);
    profile.SetReadOnly(static_cast<SectionNode*>(nullptr), 1);
    EXPECT_EQ(profile.m_bModified, 0);
    EXPECT_EQ(profile.GetReadOnly(static_cast<KeyNode*>(nullptr)), 0);
}

TEST(Lookup, GetFirstWalkVisitsEverySectionOnce) {
    CXmlProfile profile;
    for (const char* name : {"A", "B", "C"}) profile.SetKey(name, "k", "v", 0);
    std::vector<std::string> seen;
    // Links in the ring are not null, so the walk stops at the sentinel's null m_pData. GetFirst
    // itself can be null for an empty profile, which the three sections added above rule out.
    for (SectionNode* node = profile.GetFirst(); node->m_pData != nullptr; node = node->m_pNext) {
        seen.push_back(node->m_pData->m_strName);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B", "C"}));
}

// Names in the double-byte code pages compare a lead and trail byte as one
// unit, so a trail byte that looks like an ASCII letter is never folded.
class LookupCodePage : public ::testing::Test {
protected:
    // The code page is set for the library and not for one profile. Putting UTF-8 back here also
    // works when an ASSERT leaves the test early, so later tests are not affected.
    void TearDown() override { VevOre_SetCodePage(65001); }
};

TEST_F(LookupCodePage, TrailBytesAreNeverFolded) {
    struct Case {
        unsigned int codepage;
        const char* stored;
        const char* asked;
        bool found;
    };
    // The literals "\x83\x5c" "A" are split because a hex escape takes in every hex digit that
    // follows, and A would become part of it. Trail bytes 0x60 and 0x80 are 0x20 apart, like a
    // letter in two cases, and still must not match.
    const Case cases[] = {
        {936, "\x83\x41x", "\x83\x41X", true},    // the ASCII letter after the pair folds
        {936, "\x83\x41", "\x83\x61", false},     // trail bytes "A" and "a" differ
        {932, "\x83\x5c", "\x83\x5c", true},      // 0x5C as a trail byte
        {932, "\x83\x5c" "A", "\x83\x5c" "a", true},
        {932, "\x82\x60", "\x82\x80", false},
        {65001, "\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", true},  // été, ÉTÉ
    };
    for (const Case& c : cases) {
        // Must come before the names are stored and looked up, because the same bytes split into
        // characters differently in each code page.
        ASSERT_EQ(VevOre_SetCodePage(c.codepage), 1);
        CXmlProfile profile;
        // The stored name serves as both section and key name, so one case checks both lookups.
        profile.SetKey(c.stored, c.stored, "v", 0);
        EXPECT_EQ(profile.FindSection(c.asked) != nullptr, c.found) << c.codepage << " " << c.asked;
        EXPECT_EQ(profile.IsKey(c.stored, c.asked) == 1, c.found) << c.codepage << " " << c.asked;
    }
}
