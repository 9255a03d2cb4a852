// In a double-byte code page a lead byte at the very end of a name or value
// stands alone in memory, but written out it would pair with the next byte
// of the file (the closing quote, the "=", the line break) and corrupt what
// follows. The writers refuse such a profile and keep the former file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <vevore/vevore.h>

#include "base/codepage.h"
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

TEST(LoneLeadByte, WritersRefuseItAndKeepTheFormerFile) {
    CodePageScope scope(936);
    ASSERT_TRUE(scope.Selected());
    ScratchFolder folder;
    const std::string xml = folder.File("p.xml");
    const std::string ini = folder.File("p.ini");
    const std::string former = "former bytes";
    // Where the byte stands: a section name, a key name, a value.
    const char* const cases[][3] = {
        {"S\x83", "a", "x"}, {"S", "a\x83", "x"}, {"S", "a", "x\x83"}, {"S", "a", "\x83\x83\x83"}};
    for (const auto& c : cases) {
        CXmlProfile profile;
        profile.SetKey("S0", "k", "v", 0);
        ASSERT_NE(profile.SetKey(c[0], c[1], c[2], 0), nullptr);
        for (const auto encoding : {CXmlProfile::ENCODING_ANSI, CXmlProfile::ENCODING_UNICODE}) {
            vevore_test::WriteFileBytes(xml, former);
            vevore_test::WriteFileBytes(ini, former);
            EXPECT_EQ(profile.Save(xml.c_str(), encoding), 0) << c[0] << " " << c[1] << " " << c[2];
            EXPECT_EQ(vevore_test::ReadFileBytes(xml), former);
            EXPECT_EQ(profile.SaveIni(ini.c_str(), encoding), 0) << c[0] << " " << c[1] << " " << c[2];
            EXPECT_EQ(vevore_test::ReadFileBytes(ini), former);
        }
    }
    // Nothing but the two files: no temporary file stays behind.
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2u);
}

}  // namespace
