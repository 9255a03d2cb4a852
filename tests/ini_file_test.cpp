// LoadIni and SaveIni.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/ini_test_util.h"

namespace {

using namespace std::string_literals;
using ini_test::Dump;
using ini_test::ReadFileBytes;
using ini_test::WriteFileBytes;

class IniFile : public ::testing::Test {
protected:
    // Loads text written to a file into `profile`; returns LoadIni's result.
    int Load(const std::string& text, const char* name = "in.ini") {
        WriteFileBytes(dir.File(name), text);
        return profile.LoadIni(dir.File(name).c_str(), CXmlProfile::ENCODING_ANSI);
    }

    ini_test::TempDir dir;
    CXmlProfile profile;
};

TEST_F(IniFile, LoadsSectionsAndKeysInFileOrder) {
    EXPECT_EQ(Load("[A]\r\nx=1\r\ny=2\r\n[B]\r\nz=3\r\n"), 1);
    EXPECT_EQ(Dump(profile),
              "[A] ro=0\n  x=1 ro=0 xs=0 sj=0\n  y=2 ro=0 xs=0 sj=0\n"
              "[B] ro=0\n  z=3 ro=0 xs=0 sj=0\n");
    EXPECT_EQ(profile.IsFileOpen(), 1);
    EXPECT_EQ(profile.m_bModified, 1);
    EXPECT_EQ(profile.m_strFileName, dir.File("in.ini"));
    EXPECT_EQ(profile.m_nEncoding, CXmlProfile::ENCODING_ANSI);
}

// The name may be the profile's own m_strFileName (a reload), or a value of
// a key that the reset deletes.
TEST_F(IniFile, ReloadsByANameThatTheResetFrees) {
    ASSERT_EQ(Load("[A]\r\nx=1\r\n"), 1);
    ASSERT_GT(profile.m_strFileName.size(), 15u);  // beyond any small-string buffer
    EXPECT_EQ(profile.LoadIni(profile.m_strFileName.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_EQ(profile.GetKey("A", "x", nullptr), "1");
    EXPECT_EQ(profile.m_strFileName, dir.File("in.ini"));

    profile.SetKey("Paths", "file", dir.File("in.ini").c_str(), 0);
    const std::string& held = profile.FindKey("Paths", "file")->m_pData->m_strValue;
    EXPECT_EQ(profile.LoadIni(held.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_EQ(profile.m_strFileName, dir.File("in.ini"));
    EXPECT_EQ(profile.GetKey("A", "x", nullptr), "1");
}

TEST_F(IniFile, StoresEveryEntryAsSetKeyWould) {
    // A repeated key replaces (keeping the first name), a section named again
    // in any case merges into the first (keeping its name), an empty key is
    // appended every time, and a section without "=" entries is not created.
    EXPECT_EQ(Load("[A]\nk=1\npath=C:\\dir=1\n[B]\nK=x\n[a]\nK=2\n=e1\n=e2\n[C]\nnothing\n"), 1);
    EXPECT_EQ(Dump(profile),
              "[A] ro=0\n  k=2 ro=0 xs=0 sj=0\n  path=C:\\dir=1 ro=0 xs=0 sj=0\n"
              "  =e1 ro=0 xs=0 sj=0\n  =e2 ro=0 xs=0 sj=0\n"
              "[B] ro=0\n  K=x ro=0 xs=0 sj=0\n");
}

TEST_F(IniFile, ValueLimitCutsOnlyReplacedValues) {
    profile.m_nMaxValueLen = 2;
    EXPECT_EQ(Load("[A]\nk=abc\nk=defg\nsingle=abc\n"), 1);
    EXPECT_EQ(profile.GetKey("A", "k", nullptr), "de");
    EXPECT_EQ(profile.GetKey("A", "single", nullptr), "abc");
}

TEST_F(IniFile, LongValuesAndTheEntriesAfterThemAreWhole) {
    const std::string longValue(5000, 'v'), huge(2'000'000, 'h');
    EXPECT_EQ(Load("[A]\nlong=" + longValue + "\nnext=1\nhuge=" + huge + "\n" + longValue +
                   "=key\n[B]\nz=3"),
              1);
    EXPECT_EQ(profile.GetKey("A", "long", nullptr), longValue);
    EXPECT_EQ(profile.GetKey("A", "next", nullptr), "1");
    EXPECT_EQ(profile.GetKey("A", "huge", nullptr), huge);
    EXPECT_EQ(profile.GetKey("A", longValue.c_str(), nullptr), "key");
    EXPECT_EQ(profile.GetKey("B", "z", nullptr), "3");
}

TEST_F(IniFile, ReadsMarkedUtf16Files) {
    std::string bytes = "\xFF\xFE";
    for (char c : "[A]\r\nx=1\r\n"s) bytes += {c, '\0'};
    EXPECT_EQ(Load(bytes), 1);
    EXPECT_EQ(profile.GetKey("A", "x", nullptr), "1");
}

TEST_F(IniFile, UnreadableFilesGiveZeroAndAnEmptyProfile) {
    profile.SetKey("Old", "k", "v", 0);
    profile.m_nDupKeys = profile.m_nBadKeys = profile.m_bDupSection = 5;
    const std::string missing = dir.File("missing.ini");
    EXPECT_EQ(profile.LoadIni(missing.c_str(), CXmlProfile::ENCODING_UNICODE), 0);
    EXPECT_EQ(Dump(profile), "");
    EXPECT_EQ(profile.m_strFileName, missing);
    EXPECT_EQ(profile.m_nEncoding, CXmlProfile::ENCODING_UNICODE);
    EXPECT_EQ(profile.IsFileOpen(), 1);
    EXPECT_EQ(profile.m_nDupKeys + profile.m_nBadKeys + profile.m_bDupSection, 0);

    EXPECT_EQ(Load(""), 0);
    EXPECT_EQ(profile.LoadIni(nullptr, CXmlProfile::ENCODING_AUTO), 0);
    EXPECT_EQ(profile.m_strFileName, "");
    EXPECT_EQ(profile.LoadIni(dir.Path().string().c_str(), CXmlProfile::ENCODING_AUTO), 0);  // a folder

    // A file without sections or entries still loads, with nothing in it.
    EXPECT_EQ(Load("x=1\n[A]\njust text\n"), 1);
    EXPECT_EQ(Dump(profile), "");
}

// The profile of the written-form example: Main with Width and Title, Lock
// with k; flags that an INI file does not carry.
void FillExample(CXmlProfile& profile) {
    profile.SetKey("Main", "Width", "800", 1);
    profile.SetKey("Main", "Title", "A", 0)->m_pData->m_nXsFlag = 2;
    profile.SetKey("Lock", "k", "v", 0);
    profile.SetReadOnly(profile.FindSection("Lock"), 1);
}

const char kExampleText[] = "[Main]\r\nWidth=800\r\nTitle=A\r\n\r\n[Lock]\r\nk=v\r\n";

TEST_F(IniFile, SavesTheExactTextLayout) {
    FillExample(profile);
    profile.m_bModified = 0;
    const std::string path = dir.File("out.ini");
    EXPECT_EQ(profile.SaveIni(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_EQ(ReadFileBytes(path), kExampleText);
    EXPECT_EQ(profile.SaveIni(path.c_str(), CXmlProfile::ENCODING_AUTO), 1);
    EXPECT_EQ(ReadFileBytes(path), kExampleText);
    // Saving changes nothing in the profile.
    EXPECT_EQ(profile.m_bModified, 0);
    EXPECT_EQ(profile.m_strFileName, "");
    EXPECT_EQ(profile.IsFileOpen(), 0);
}

TEST_F(IniFile, SavesUtf16WithOneMarkAtTheStart) {
    FillExample(profile);
    const std::string path = dir.File("out.ini");
    EXPECT_EQ(profile.SaveIni(path.c_str(), CXmlProfile::ENCODING_UNICODE), 1);
    std::string expected = "\xFF\xFE";
    for (char c : std::string(kExampleText)) expected += {c, '\0'};
    EXPECT_EQ(ReadFileBytes(path), expected);
}

TEST_F(IniFile, LeavesOutKeysWithoutNameOrValueAndSectionsWithoutKeys) {
    profile.SetKey("Empty", "k", "", 0);
    profile.SetKey("Main", "a", "1", 0);
    profile.SetKey("Main", "gap", "", 0);
    profile.SetKey("Main", "", "nameless", 0);
    profile.SetKey("Main", "b", "2", 0);
    profile.SetKey("Hollow", "k", "", 0);
    profile.SetKey("Last", "c", "3", 0);
    const std::string path = dir.File("out.ini");
    EXPECT_EQ(profile.SaveIni(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_EQ(ReadFileBytes(path), "[Main]\r\na=1\r\nb=2\r\n\r\n[Last]\r\nc=3\r\n");
}

TEST_F(IniFile, ProfileWithoutWritableKeyReplacesTheFileByAnEmptyOne) {
    const std::string path = dir.File("out.ini");
    WriteFileBytes(path, "old content");
    profile.SetKey("A", "k", "", 0);
    EXPECT_EQ(profile.SaveIni(path.c_str(), CXmlProfile::ENCODING_UNICODE), 0);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(ReadFileBytes(path), "");
}

TEST_F(IniFile, RefusedSavesCreateNothing) {
    FillExample(profile);
    EXPECT_EQ(profile.SaveIni(nullptr, CXmlProfile::ENCODING_ANSI), 0);
    EXPECT_EQ(profile.SaveIni("", CXmlProfile::ENCODING_ANSI), 0);
    EXPECT_EQ(profile.SaveIni(dir.File("no/such/folder.ini").c_str(), CXmlProfile::ENCODING_ANSI), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path().string()));
}

TEST_F(IniFile, FailedSaveLeavesTheTargetAndNoTemporaryFile) {
    // A folder cannot be replaced by a file: the save fails at the end, and
    // must say so, keep what was there and leave nothing behind.
    FillExample(profile);
    const std::string target = dir.File("target");
    std::filesystem::create_directory(target);
    WriteFileBytes(target + "/inside", "kept");
    EXPECT_EQ(profile.SaveIni(target.c_str(), CXmlProfile::ENCODING_ANSI), 0);
    EXPECT_EQ(ReadFileBytes(target + "/inside"), "kept");
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path().string())) {
        (void)entry;
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

TEST_F(IniFile, ZeroBytesInsideNamesOrValuesFailTheSave) {
    // A host may put zero bytes into the public fields; the reader would end
    // the name or value there, so the save fails and the former file stays.
    profile.SetKey("A", "k", "v", 0)->m_pData->m_strValue = "a\0b"s;
    profile.SetKey("A", "n", "2", 0);
    const std::string path = dir.File("out.ini");
    WriteFileBytes(path, "former");
    EXPECT_EQ(profile.SaveIni(path.c_str(), CXmlProfile::ENCODING_ANSI), 0);
    EXPECT_EQ(ReadFileBytes(path), "former");
}

TEST_F(IniFile, WritesManyLinesAndLongLinesWhole) {
    // Lines are written in batches: the text and the write buffer must end
    // as one write per key would leave them.
    std::string expected;
    for (int k = 0; k < 500; ++k) {
        profile.SetKey("S", ("k" + std::to_string(k)).c_str(), "value", 0);
        expected += (k == 0 ? "[S]\r\n" : "") + ("k" + std::to_string(k)) + "=value\r\n";
    }
    const std::string path = dir.File("out.ini");
    ASSERT_EQ(profile.SaveIni(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_EQ(ReadFileBytes(path), expected);
    EXPECT_EQ(profile.m_nWriteBufSize, 4098u);

    const std::string longValue(5000, 'v');
    profile.SetKey("T", "long", longValue.c_str(), 0);
    profile.SetKey("T", "after", "1", 0);
    ASSERT_EQ(profile.SaveIni(path.c_str(), CXmlProfile::ENCODING_UNICODE), 1);
    CXmlProfile loaded;
    ASSERT_EQ(loaded.LoadIni(path.c_str(), CXmlProfile::ENCODING_AUTO), 1);
    EXPECT_EQ(Dump(loaded), Dump(profile));
    // The long line alone: "\r\n[T]\r\n" comes with it, as with a write per key.
    EXPECT_EQ(profile.m_nWriteBufSize, 2 * (7 + 5 + 5000 + 2) + 2u);
}

TEST_F(IniFile, SavedProfileLoadsBackWithNamesAndValues) {
    FillExample(profile);
    profile.SetKey("Main", "spaced", "x = y", 0);
    const std::string path = dir.File("round.ini");
    ASSERT_EQ(profile.SaveIni(path.c_str(), CXmlProfile::ENCODING_UNICODE), 1);
    CXmlProfile loaded;
    EXPECT_EQ(loaded.LoadIni(path.c_str(), CXmlProfile::ENCODING_AUTO), 1);
    EXPECT_EQ(Dump(loaded),
              "[Main] ro=0\n  Width=800 ro=0 xs=0 sj=0\n  Title=A ro=0 xs=0 sj=0\n"
              "  spaced=x = y ro=0 xs=0 sj=0\n[Lock] ro=0\n  k=v ro=0 xs=0 sj=0\n");
}

TEST_F(IniFile, LargeProfilesRoundTrip) {
    // Many sections and one large section, through the linear load.
    std::string text;
    for (int s = 0; s < 1000; ++s) {
        text += "[S" + std::to_string(s) + "]\n";
        for (int k = 0; k < 20; ++k) text += "k" + std::to_string(k) + "=" + std::to_string(s * k) + "\n";
    }
    text += "[Big]\n";
    for (int k = 0; k < 100'000; ++k) text += "key" + std::to_string(k) + "=v\n";
    ASSERT_EQ(Load(text), 1);
    EXPECT_EQ(profile.GetNumSections(), 1001u);
    EXPECT_EQ(profile.GetNumKeys("big"), 100'000u);
    EXPECT_EQ(profile.GetKey("S999", "K19", nullptr), std::to_string(999 * 19));

    const std::string path = dir.File("big.ini");
    ASSERT_EQ(profile.SaveIni(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    CXmlProfile loaded;
    ASSERT_EQ(loaded.LoadIni(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_EQ(Dump(loaded), Dump(profile));
}

}  // namespace
