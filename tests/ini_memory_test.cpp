// LoadInitMem, the cache folder and the cache file name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "runtime/globals.h"
#include "platform/platform.h"
#include "formats/cache_name.h"
#include "tests/ini_test_util.h"

namespace {

using namespace std::string_literals;
using ini_test::Dump;

// Loads INI text straight from memory and checks the profile it gives, the file name it is
// assigned and the process-wide cache folder that name is built from. Folder and name are first
// tested by themselves, then seen together in m_strFileName after a load. The fixture saves the
// folder before each test and puts it back afterwards, so a test may set it freely. Expected paths
// use the platform's own separator, so they hold on each platform.
const std::string kSep(1, vevore::platform::PathSeparator());

// Keeps the process-wide cache folder as other tests expect it.
class IniMemory : public ::testing::Test {
protected:
    void SetUp() override { saved_ = vevore::g_strCachePath; }
    // Runs after a failed ASSERT too, so a test that stops early does not leave its folder behind
    // for the next.
    void TearDown() override { vevore::g_strCachePath = saved_; }

    CXmlProfile profile;

private:
    std::string saved_;
};

TEST_F(IniMemory, CachePathEndsInOneSeparator) {
    const struct {
        const char* folder;
        std::string stored;
    } cases[] = {
        {"/var/cache/app", "/var/cache/app" + kSep},
        {"C:\\cache", "C:\\cache" + kSep},
        {"", kSep},
        {nullptr, kSep},
    };
    for (const auto& c : cases) {
        VevOre_SetCachePath(c.folder);
        EXPECT_EQ(vevore::g_strCachePath, c.stored) << (c.folder ? c.folder : "(null)");
    }
    // A folder that already ends in the separator keeps it single.
    VevOre_SetCachePath(("/var/cache/app" + kSep).c_str());
    EXPECT_EQ(vevore::g_strCachePath, "/var/cache/app" + kSep);
}

TEST_F(IniMemory, CacheFileNameIsFolderSeparatorAndSeventeenDigits) {
    // Each field is padded with zeros to a fixed width: 2024, 03, 05, 09, 05, 07 and 042 make 4 +
    // 5 * 2 + 3 = 17 digits.
    const vevore::platform::LocalTime time{2024, 3, 5, 9, 5, 7, 42};
    // CacheFileName adds a separator without looking at the folder's end. A folder stored by
    // VevOre_SetCachePath already ends in one, so the name holds two in a row, which the prefixes
    // in the tests below count on.
    EXPECT_EQ(vevore::CacheFileName("/var/cache/app" + kSep, time),
              "/var/cache/app" + kSep + kSep + "20240305090507042.ini");
    EXPECT_EQ(vevore::CacheFileName("", time), kSep + "20240305090507042.ini");
    const vevore::platform::LocalTime late{2099, 12, 31, 23, 59, 59, 999};
    EXPECT_EQ(vevore::CacheFileName("", late), kSep + "20991231235959999.ini");
    // Any folder length: the name just grows.
    const std::string longFolder(5000, 'f');
    EXPECT_EQ(vevore::CacheFileName(longFolder, time), longFolder + kSep + "20240305090507042.ini");
}

TEST_F(IniMemory, LoadsTheTextInMemoryWithoutAnyFile) {
    ini_test::TempDir cache;
    VevOre_SetCachePath(cache.Path().string().c_str());
    profile.m_nEncoding = CXmlProfile::ENCODING_UNICODE;
    // Values a fresh load would not give, so the checks below can tell that LoadInitMem resets
    // them.
    profile.m_nDupKeys = profile.m_nBadKeys = profile.m_bDupSection = 3;

    EXPECT_EQ(profile.LoadInitMem("[A]\r\nx=1\r\n[B]\r\ny=2\r\n"), 1);
    EXPECT_EQ(Dump(profile), "[A] ro=0\n  x=1 ro=0 xs=0 sj=0\n[B] ro=0\n  y=2 ro=0 xs=0 sj=0\n");
    EXPECT_TRUE(std::filesystem::is_empty(cache.Path().string()));
    EXPECT_EQ(profile.IsFileOpen(), 1);
    EXPECT_EQ(profile.m_bModified, 1);
    EXPECT_EQ(profile.m_nEncoding, CXmlProfile::ENCODING_AUTO);
    EXPECT_EQ(profile.m_nDupKeys + profile.m_nBadKeys + profile.m_bDupSection, 0);

    // The file name is the cache name of the moment of the load.
    const std::string& name = profile.m_strFileName;
    const std::string prefix = cache.Path().string() + kSep + kSep;
    // The moment of the load is not known here, so only the shape is checked: 17 digits and the 4
    // characters of ".ini" make 21.
    ASSERT_EQ(name.size(), prefix.size() + 21);
    EXPECT_EQ(name.substr(0, prefix.size()), prefix);
    EXPECT_EQ(name.find_first_not_of("0123456789", prefix.size()), prefix.size() + 17);
    EXPECT_EQ(name.substr(prefix.size() + 17), ".ini");
}

TEST_F(IniMemory, LoadsWhateverTheCacheFolder) {
    // No file is involved, so a missing folder, or none set, changes nothing.
    VevOre_SetCachePath("/no/such/folder/at/all");
    EXPECT_EQ(profile.LoadInitMem("[A]\nk=1\nk=2\n"), 1);
    // Of two entries with the same key the later one wins.
    EXPECT_EQ(profile.GetKey("A", "k", nullptr), "2");
    // Cleared directly, because VevOre_SetCachePath("") would store a lone separator instead of
    // nothing.
    vevore::g_strCachePath.clear();
    EXPECT_EQ(profile.LoadInitMem("[B]\nk=3\n"), 1);
    // Section A from the load before is gone: a load replaces the content and does not add to it.
    EXPECT_EQ(Dump(profile), "[B] ro=0\n  k=3 ro=0 xs=0 sj=0\n");
    EXPECT_EQ(profile.m_strFileName.substr(0, 1), kSep);
}

TEST_F(IniMemory, EmptyTextGivesZeroAndAnEmptyProfile) {
    // An entry from before the load, to show that even an empty text clears the profile.
    profile.SetKey("Old", "k", "v", 0);
    VevOre_SetCachePath("cache");
    EXPECT_EQ(profile.LoadInitMem(""), 0);
    EXPECT_EQ(Dump(profile), "");
    EXPECT_EQ(profile.IsFileOpen(), 1);
    EXPECT_EQ(profile.m_strFileName.substr(0, 7), "cache" + kSep + kSep);

    // Text without a usable entry loads, with nothing in it.
    EXPECT_EQ(profile.LoadInitMem("no header\nx=1\n[A]\n; only a comment\n"), 1);
    EXPECT_EQ(Dump(profile), "");
}

TEST_F(IniMemory, BadInputLoadsCleanly) {
    // Zero bytes anywhere.
    EXPECT_EQ(profile.LoadInitMem("\0\0[A]\nlost=1\n[B]\n\0x=1\nk=v\0w\n[\0]\nhidden=1\n\0"s), 1);
    EXPECT_EQ(Dump(profile), "[B] ro=0\n  =1 ro=0 xs=0 sj=0\n  k=v ro=0 xs=0 sj=0\n");

    // A 100 MB line.
    std::string text = "[A]\nbig=";
    text.append(100'000'000, 'x');
    text += "\nafter=1";
    EXPECT_EQ(profile.LoadInitMem(std::move(text)), 1);
    EXPECT_EQ(profile.GetKey("A", "big", nullptr).size(), 100'000'000u);
    EXPECT_EQ(profile.GetKey("A", "after", nullptr), "1");

    // A million sections.
    text.clear();
    for (int i = 0; i < 1'000'000; ++i) text += "[" + std::to_string(i) + "]\nk=v\n";
    EXPECT_EQ(profile.LoadInitMem(std::move(text)), 1);
    EXPECT_EQ(profile.GetNumSections(), 1'000'000u);
    // The node before the head is the last one, so this also shows that sections stay in the order
    // of the text, 0 to 999999.
    EXPECT_EQ(profile.m_Sections.m_pHead->m_pPrev->m_pData->m_strName, "999999");
}

}  // namespace
