// In a double-byte code page a lead byte at the very end of a name or value
// stands alone in memory, but written out it would pair with the next byte
// of the file (the closing quote, the "=", the line break) and corrupt what
// follows. The writers leave it out.
#include <gtest/gtest.h>

#include <string>

#include <vevore/vevore.h>

#include "module/codepage.h"
#include "tests/code_page_scope.h"
#include "tests/scratch_files.h"

namespace {

using vevore_test::CodePageScope;
using vevore_test::ScratchFolder;

TEST(LoneLeadByte, RecognisedOnlyAtTheEndOfDoubleByteText) {
    struct Case {
        unsigned int codepage;
        const char* text;
        bool lone;
    };
    const Case cases[] = {
        {936, "x\x83", true},          {936, "x\x83\x83", false},  // a pair
        {936, "\x83\x83\x83", true},   {936, "x\x83y", false},
        {932, "x\x83", true},          {932, "x\xA0", false},      // 0xA0 is no lead in 932
        {65001, "x\xC3", false},       {1252, "x\x83", false},
    };
    for (const Case& c : cases) {
        CodePageScope scope(c.codepage);
        ASSERT_TRUE(scope.Selected());
        EXPECT_EQ(vevore::EndsInLoneLeadByte(c.text), c.lone) << c.codepage << " " << c.text;
    }
}

TEST(LoneLeadByte, WritersLeaveItOutAndKeepTheRestOfTheFile) {
    CodePageScope scope(936);
    ASSERT_TRUE(scope.Selected());
    ScratchFolder folder;
    CXmlProfile profile;
    CXmlProfileKey* key = profile.SetKey("S\x83", "a\x83", "x\x83", 0)->m_pData;
    key->m_nXsFlag = 7;
    profile.SetKey("S\x83", "b", "2", 0);

    const std::string xml = folder.File("p.xml");
    ASSERT_EQ(profile.Save(xml.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    CXmlProfile fromXml;
    ASSERT_EQ(fromXml.Load(xml.c_str(), CXmlProfile::ENCODING_AUTO), 1);
    EXPECT_EQ(fromXml.GetKey("S", "a", nullptr), "x");
    EXPECT_EQ(fromXml.FindKey("S", "a")->m_pData->m_nXsFlag, 7);
    EXPECT_EQ(fromXml.GetKey("S", "b", nullptr), "2");

    const std::string ini = folder.File("p.ini");
    ASSERT_EQ(profile.SaveIni(ini.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    CXmlProfile fromIni;
    ASSERT_EQ(fromIni.LoadIni(ini.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_EQ(fromIni.GetKey("S", "a", nullptr), "x");
    EXPECT_EQ(fromIni.GetKey("S", "b", nullptr), "2");
}

}  // namespace
