// Every exported operation with the null pointers and empty strings that it
// gives a meaning to: each gives its documented result, and none crashes.
#include <gtest/gtest.h>

#include <string>

#include <vevore/vevore.h>

#include "runtime/globals.h"
#include "platform/platform.h"

namespace {

using SectionNode = CXmlProfile::SectionNode;
using KeyNode = CXmlProfile::KeyNode;

// Reaches the protected members as a derived class of a host would.
class OpenParser : public CXmlParser {
public:
    using CXmlParser::CreateTag;
    using CXmlParser::Generate;
    using CXmlParser::ValidateTag;
};

// The using-declarations only republish two inherited members as public, so FilesAndText can call
// them on profile_ directly; nothing is overridden, so what runs is CXmlProfile's own code.
class OpenProfile : public CXmlProfile {
public:
    using CXmlProfile::GetProfileFileSize;
    using CXmlProfile::WriteString;
};

TEST(NullArguments, ElementAndRecordsTakeNullAsEmpty) {
    CXmlElement element;
    // Two attributes with different values, so that "1" proves the first one was taken: "2" would
    // mean the wrong attribute, and an empty string would mean that null was searched for as a
    // name.
    element.m_strAttributes = "a=\"1\" b=\"2\"";
    EXPECT_EQ(element.GetValue(nullptr), "1");   // the first attribute
    EXPECT_EQ(element.GetValue(""), "1");

    CXmlProfileKey key(nullptr, nullptr, 0);
    EXPECT_EQ(key.m_strName, "");
    EXPECT_EQ(key.m_strValue, "");
    // A mark other than zero. Init has to replace the name, the value and the read-only flag but
    // leave m_nXsFlag alone, and a reset to 0 would show in the last check.
    key.m_nXsFlag = 7;
    key.Init(nullptr, nullptr, 1);
    EXPECT_EQ(key.m_strName, "");
    EXPECT_EQ(key.m_bReadOnly, 1);
    EXPECT_EQ(key.m_nXsFlag, 7);
}

TEST(NullArguments, ParserNavigationYieldsNullForANullParent) {
    OpenParser parser;
    // A parser that has parsed nothing already owns a root element, which serves below as the
    // valid parent.
    CXmlElement* root = parser.GetRootElement();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(parser.GetFirstChild(nullptr), nullptr);
    EXPECT_EQ(parser.GetNextSibling(nullptr), nullptr);
    EXPECT_EQ(parser.FindElement(nullptr, "x"), nullptr);
    EXPECT_EQ(parser.FindNextElement(nullptr), nullptr);
    EXPECT_EQ(parser.AddElement(nullptr, "x", nullptr, nullptr), nullptr);
    // The parent is valid now, yet the answer is still null: these two calls continue a walk, and
    // the refused calls above must not have counted as the start of one.
    EXPECT_EQ(parser.GetNextSibling(root), nullptr);   // no walk started
    EXPECT_EQ(parser.FindNextElement(root), nullptr);

    // A null parent is refused, but null strings are not: the element is created, with name,
    // attributes and text all empty.
    CXmlElement* unnamed = parser.AddElement(root, nullptr, nullptr, nullptr);
    ASSERT_NE(unnamed, nullptr);
    EXPECT_EQ(unnamed->m_strName, "");
    EXPECT_EQ(unnamed->m_strAttributes, "");
    EXPECT_EQ(unnamed->m_strText, "");
    EXPECT_EQ(parser.FindElement(root, nullptr), unnamed);   // null name counts as empty

    // Filled beforehand so that the check shows CreateTag clearing the string even when it returns
    // 0 for a null element.
    std::string out = "stale";
    EXPECT_EQ(parser.CreateTag(nullptr, out), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(parser.CreateTag(unnamed, out), 0);
    std::string content;
    parser.ValidateTag("", content);   // any class; it must not read past the text
}

TEST(NullArguments, ParserTextAndFiles) {
    OpenParser parser;
    // Gives the parser a child element first. Without it, the null from GetFirstChild below would
    // not show that parsing null drops the old tree.
    parser.Parse("<a><b/></a>");
    EXPECT_EQ(parser.Parse(nullptr), 1);
    EXPECT_EQ(parser.GetFirstChild(parser.GetRootElement()), nullptr);
    EXPECT_EQ(parser.Parse(""), 1);
    // Parse accepts null and empty text with 1, whereas loading and saving need a file name and
    // answer 0 without one.
    EXPECT_EQ(parser.Load(nullptr, CXmlParser::ENCODING_AUTO), 0);
    EXPECT_EQ(parser.Load("", CXmlParser::ENCODING_AUTO), 0);
    EXPECT_EQ(parser.Save(nullptr, CXmlParser::ENCODING_ANSI), 0);
    EXPECT_EQ(parser.Save("", CXmlParser::ENCODING_UNICODE), 0);
    parser.DeleteContents();
    EXPECT_FALSE(parser.Generate(0).empty());   // the declaration alone
}

// Each test starts from a fresh profile with one section S holding the key k with the value "v",
// and with the modified flag at 0, so a later 0 in m_bModified shows that the refused calls before
// it marked nothing.
class NullProfile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_NE(profile_.SetKey("S", "k", "v", 0), nullptr);
        profile_.m_bModified = 0;
    }

    OpenProfile profile_;
};

TEST_F(NullProfile, LookupAndUpdate) {
    EXPECT_EQ(profile_.FindSection(nullptr), nullptr);
    EXPECT_EQ(profile_.FindSection(""), nullptr);
    SectionNode* section = profile_.FindSection("S");
    ASSERT_NE(section, nullptr);
    // The cast picks the overload: FindKey takes a section node or a section name, and a bare
    // nullptr would fit both and not compile. The same holds for SetKey, GetReadOnly and
    // SetReadOnly below.
    EXPECT_EQ(profile_.FindKey(static_cast<SectionNode*>(nullptr), "k"), nullptr);
    EXPECT_EQ(profile_.FindKey(section, nullptr), nullptr);
    EXPECT_EQ(profile_.FindKey(section, ""), nullptr);
    EXPECT_EQ(profile_.FindKey(static_cast<const char*>(nullptr), "k"), nullptr);
    EXPECT_EQ(profile_.FindKey("S", nullptr), nullptr);
    // A null default comes back as an empty string, while the next call shows that a given default
    // is returned when the key is null.
    EXPECT_EQ(profile_.GetKey(nullptr, nullptr, nullptr), "");
    EXPECT_EQ(profile_.GetKey("S", nullptr, "d"), "d");
    EXPECT_EQ(profile_.IsSection(nullptr), 0);
    EXPECT_EQ(profile_.IsKey(nullptr, "k"), 0);
    EXPECT_EQ(profile_.IsKey("S", nullptr), 0);

    EXPECT_EQ(profile_.SetKey(static_cast<SectionNode*>(nullptr), "k", "v", 0), nullptr);
    EXPECT_EQ(profile_.SetKey(static_cast<const char*>(nullptr), "k", "v", 0), nullptr);
    EXPECT_EQ(profile_.SetKey("", "k", "v", 0), nullptr);
    EXPECT_EQ(profile_.m_bModified, 0);

    EXPECT_EQ(profile_.GetReadOnly(static_cast<SectionNode*>(nullptr)), 0);
    EXPECT_EQ(profile_.GetReadOnly(static_cast<KeyNode*>(nullptr)), 0);
    // The check of m_bModified after these two calls is what shows that they changed nothing.
    profile_.SetReadOnly(static_cast<SectionNode*>(nullptr), 1);
    profile_.SetReadOnly(static_cast<KeyNode*>(nullptr), 1);
    EXPECT_EQ(profile_.m_bModified, 0);

    // A missing key with a null value is created empty; a null value on an
    // existing key deletes it; a null key deletes the section.
    KeyNode* empty = profile_.SetKey(section, "new", nullptr, 0);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->m_pData->m_strValue, "");
    // Null is also the result of a successful deletion, so the result alone cannot tell it from a
    // refusal; the IsKey and IsSection checks do.
    EXPECT_EQ(profile_.SetKey("S", "new", nullptr, 0), nullptr);
    EXPECT_EQ(profile_.IsKey("S", "new"), 0);
    EXPECT_EQ(profile_.SetKey("S", nullptr, nullptr, 0), nullptr);
    EXPECT_EQ(profile_.IsSection("S"), 0);
    // S was the only section, so the list has to be empty once it is deleted.
    EXPECT_EQ(profile_.GetFirst(), nullptr);
}

TEST_F(NullProfile, EnumerationAndBulkKeys) {
    EXPECT_EQ(profile_.GetSections(nullptr), 0u);
    EXPECT_EQ(profile_.GetNumKeys(nullptr), 0u);
    EXPECT_EQ(profile_.GetNumKeys(""), 0u);
    // Starts as null, so the last check of this group shows that none of the refused calls stored
    // an array here.
    CXmlProfileKey* keys = nullptr;
    EXPECT_EQ(profile_.GetKeys(nullptr, &keys), 0u);
    EXPECT_EQ(profile_.GetKeys("", &keys), 0u);
    EXPECT_EQ(profile_.GetKeys("S", nullptr), 0u);
    EXPECT_EQ(keys, nullptr);

    // The value differs from the stored "v", so reading "v" back afterwards proves that no refused
    // call wrote the entry. A count of 0 is refused like a null array.
    CXmlProfileKey entry("k", "w", 0);
    EXPECT_EQ(profile_.SetKeys(nullptr, &entry, 1), 0);
    EXPECT_EQ(profile_.SetKeys("", &entry, 1), 0);
    EXPECT_EQ(profile_.SetKeys("S", nullptr, 1), 0);
    EXPECT_EQ(profile_.SetKeys("S", &entry, 0), 0);
    EXPECT_EQ(profile_.GetKey("S", "k", nullptr), "v");

    CXmlProfile empty;
    // Just a recognisable non-null value, never dereferenced: a profile without sections must
    // return 0 and leave the caller's pointer untouched, not set it to null.
    CXmlProfileSectionEntry* kept = reinterpret_cast<CXmlProfileSectionEntry*>(&empty);
    EXPECT_EQ(empty.GetSections(&kept), 0u);
    EXPECT_EQ(kept, reinterpret_cast<CXmlProfileSectionEntry*>(&empty));   // left as it was
}

TEST_F(NullProfile, TypedValues) {
    EXPECT_EQ(profile_.GetProfileIntA(nullptr, "k", 7), 7u);
    EXPECT_EQ(profile_.GetProfileIntA("S", nullptr, 7), 7u);
    EXPECT_EQ(profile_.WriteProfileInt(nullptr, "k", 1), 0);
    EXPECT_EQ(profile_.WriteProfileInt("S", nullptr, 1), 0);
    EXPECT_EQ(profile_.GetProfileStringA(nullptr, "k", "d"), "d");
    EXPECT_EQ(profile_.GetProfileStringA("S", "missing", nullptr), "");
    EXPECT_EQ(profile_.WriteProfileStringA(nullptr, "k", "v"), 0);
    EXPECT_EQ(profile_.IsSection("S"), 1);
    EXPECT_EQ(profile_.m_bModified, 0);

    // The pointer and the 5 below are marks again. Only size is compared afterwards; a call that
    // cleared it before checking its other arguments would leave 0.
    unsigned char* data = reinterpret_cast<unsigned char*>(&profile_);
    unsigned int size = 5;
    EXPECT_EQ(profile_.GetProfileBinary(nullptr, "k", &data, &size), 0);
    EXPECT_EQ(profile_.GetProfileBinary("S", nullptr, &data, &size), 0);
    EXPECT_EQ(profile_.GetProfileBinary("S", "k", nullptr, &size), 0);
    EXPECT_EQ(profile_.GetProfileBinary("S", "k", &data, nullptr), 0);
    EXPECT_EQ(size, 5u);   // nothing written on a null argument
    const unsigned char bytes[] = {1, 2};
    EXPECT_EQ(profile_.WriteProfileBinary(nullptr, "b", bytes, 2), 0);
    EXPECT_EQ(profile_.WriteProfileBinary("S", nullptr, bytes, 2), 0);
    EXPECT_EQ(profile_.WriteProfileBinary("S", "b", nullptr, 2), 0);
    // A length of 0 is refused even with valid data, so no empty key b appears.
    EXPECT_EQ(profile_.WriteProfileBinary("S", "b", bytes, 0), 0);
    EXPECT_EQ(profile_.IsKey("S", "b"), 0);

    std::int32_t signedValue = 0;
    std::uint32_t unsignedValue = 0;
    int flag = 0;
    // A result of 1 does not mean that the key was found: the default is stored in the output and
    // the call still reports 1. Here signedValue goes from 0 to -5.
    EXPECT_EQ(profile_.GetIniExLong(nullptr, "k", signedValue, -5), 1);
    EXPECT_EQ(signedValue, -5);
    SectionNode* section = profile_.FindSection("S");
    EXPECT_EQ(profile_.GetIniExULong(section, nullptr, unsignedValue, 9u), 1);
    EXPECT_EQ(unsignedValue, 9u);
    EXPECT_EQ(profile_.GetIniExBool(section, "", flag, 1), 1);
    EXPECT_EQ(flag, 1);
    // Seven characters and the terminator fill all 8 bytes, so an untouched buffer would fail the
    // comparison. A null default has to write an empty string.
    char buffer[8] = "xxxxxxx";
    EXPECT_EQ(profile_.GetIniExString(nullptr, "k", buffer, sizeof buffer, nullptr), 1);
    EXPECT_STREQ(buffer, "");

    // A null key removes the whole section through the string writer.
    EXPECT_EQ(profile_.WriteProfileStringA("S", nullptr, "x"), 0);
    // The writer returned 0 although it removed the section, so the removal is checked here and
    // not by the result.
    EXPECT_EQ(profile_.IsSection("S"), 0);
}

TEST_F(NullProfile, FilesAndText) {
    EXPECT_EQ(profile_.Save(nullptr, CXmlProfile::ENCODING_ANSI), 0);
    EXPECT_EQ(profile_.Save("", CXmlProfile::ENCODING_UNICODE), 0);
    EXPECT_EQ(profile_.Save(CXmlProfile::ENCODING_ANSI), 0);   // no file name yet
    EXPECT_EQ(profile_.GetProfileFileSize(nullptr), 0u);
    // Null and the platform's own invalid handle are both refused, whichever encoding is asked
    // for.
    EXPECT_EQ(profile_.WriteString(nullptr, "x", CXmlProfile::ENCODING_ANSI, 0), 0);
    EXPECT_EQ(profile_.WriteString(vevore::platform::InvalidHandle(), "x",
                                   CXmlProfile::ENCODING_UNICODE, 1), 0);
    EXPECT_EQ(profile_.SaveIni(nullptr, CXmlProfile::ENCODING_ANSI), 0);
    EXPECT_EQ(profile_.SaveIni("", CXmlProfile::ENCODING_ANSI), 0);
    // Gives Close a change to save while there is no file name. The flag has to stay 1, since
    // clearing it would report the change as saved.
    profile_.m_bModified = 1;
    profile_.Close(1);
    EXPECT_EQ(profile_.m_bModified, 1);   // nothing to save to
    profile_.Dump();

    // A load without a name fails but still empties the profile: section S from SetUp is gone
    // afterwards.
    EXPECT_EQ(profile_.Load(nullptr, CXmlProfile::ENCODING_AUTO), 0);
    EXPECT_EQ(profile_.m_strFileName, "");
    EXPECT_EQ(profile_.GetFirst(), nullptr);
    // Filled again before each further load, as an already empty profile would pass the GetFirst
    // check without proving anything.
    ASSERT_NE(profile_.SetKey("S", "k", "v", 0), nullptr);
    EXPECT_EQ(profile_.LoadIni(nullptr, CXmlProfile::ENCODING_AUTO), 0);
    EXPECT_EQ(profile_.m_strFileName, "");
    EXPECT_EQ(profile_.GetFirst(), nullptr);
    ASSERT_NE(profile_.SetKey("S", "k", "v", 0), nullptr);
    EXPECT_EQ(profile_.LoadInitMem(""), 0);
    EXPECT_EQ(profile_.GetFirst(), nullptr);
    // The profile counts as open at the end, although all three loads returned 0.
    EXPECT_EQ(profile_.m_bFileOpen, 1);
}

TEST(NullArguments, FreeFunctions) {
    // The cache path is a global shared by the whole test process, so it is put back below for the
    // tests that run later.
    const std::string saved = vevore::g_strCachePath;
    const std::string separator(1, vevore::platform::PathSeparator());
    // The separator is stored even when the folder is empty, so null and "" both leave a path of
    // one character, not an empty string.
    VevOre_SetCachePath(nullptr);
    EXPECT_EQ(vevore::g_strCachePath, separator);
    VevOre_SetCachePath("");
    EXPECT_EQ(vevore::g_strCachePath, separator);
    vevore::g_strCachePath = saved;

    EXPECT_EQ(VevOre_SetCodePage(0), 0);
    VevOre_SetDebugOutput(nullptr);   // the default sink again
}

}  // namespace
