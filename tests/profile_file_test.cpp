// The XML profile file: the exact bytes Save writes, the line writer and its
// buffer, the safe replace, Close, and what Load makes of a file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <vevore/vevore.h>

#include "platform/platform.h"
#include "tests/profile_file_test_util.h"

#if __has_include(<sys/resource.h>)
#include <csignal>
#include <sys/resource.h>
// Set only where sys/resource.h exists, since the failing-write test needs setrlimit and SIGXFSZ;
// elsewhere that test is not compiled at all.
#define VEVORE_TEST_HAS_FILE_SIZE_LIMIT 1
#endif

namespace {

using namespace profile_file_test;
namespace platform = vevore::platform;

// These bytes fix the layout: CRLF line ends, one tab per level, the two number flags written even
// when 0, and readonly written only when it is set. Width therefore has no readonly attribute
// while Title has one. Several load and Close tests also use this text as their input file, so a
// change here moves both sides of the format.
const char kWorkedExample[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<profile>\r\n"
    "\t<section name=\"Main\">\r\n"
    "\t\t<key name=\"Width\" value=\"800\" xsflag=\"0\" sjflag=\"0\"/>\r\n"
    "\t\t<key name=\"Title\" value=\"A&amp;B\" readonly=\"1\" xsflag=\"2\" sjflag=\"-1\"/>\r\n"
    "\t</section>\r\n"
    "\t<section name=\"Lock\" readonly=\"1\">\r\n"
    "\t\t<key name=\"k\" value=\"v\" xsflag=\"0\" sjflag=\"0\"/>\r\n"
    "\t</section>\r\n"
    "</profile>\r\n";

// With no sections the root still goes out as a start tag and an end tag on their own lines, not
// as one self-closing tag.
const char kEmptyProfile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n</profile>\r\n";

// The profile of the worked example; titleValue lets a test put other text
// into the one escaped value.
void FillWorkedExample(CXmlProfile& profile, const char* titleValue = "A&B") {
    AddKey(profile, "Main", "Width", "800");
    AddKey(profile, "Main", "Title", titleValue, 1, 2, -1);
    AddKey(profile, "Lock", "k", "v");
    // The section list is a ring, so the node before m_pHead holds the last section. That is Lock,
    // because AddKey has just appended it. Adding another section before this line would put the
    // read-only flag on the wrong one.
    profile.m_Sections.m_pHead->m_pPrev->m_pData->m_bReadOnly = 1;
}

// Exposes the protected operations under test.
class ProfileProbe : public CXmlProfile {
public:
    using CXmlProfile::GetProfileFileSize;
    using CXmlProfile::WriteString;
};

// Replaces the declaration's "UTF-8" by "UTF-16".
std::string Utf16Declared(std::string text) {
    // Only the first match is replaced, which is the one in the declaration. The text must contain
    // UTF-8: otherwise find gives npos and replace throws. The result is one character longer, so
    // offsets taken in the old text no longer fit.
    const std::string from = "UTF-8";
    text.replace(text.find(from), from.size(), "UTF-16");
    return text;
}

// --- The written form ----------------------------------------------------------

TEST(ProfileFileSave, WorkedExampleInAnsiIsExact) {
    // AUTO must write the same bytes as ANSI. Both rounds save under one name, so the second also
    // shows that an existing file is replaced.
    ScratchFolder folder;
    CXmlProfile profile;
    FillWorkedExample(profile);
    for (CXmlProfile::ENCODING encoding : {CXmlProfile::ENCODING_ANSI, CXmlProfile::ENCODING_AUTO}) {
        ASSERT_EQ(profile.Save(folder.File("p.xml").c_str(), encoding), 1);
        EXPECT_EQ(ReadFileBytes(folder.File("p.xml")), kWorkedExample) << "encoding " << encoding;
    }
}

// The expected file cannot come from AsciiToUtf16File alone, because that helper only pads each
// byte with a zero. It is joined from the ASCII text before the Chinese character, the character's
// own UTF-16 unit, and the ASCII text after it.
TEST(ProfileFileSave, WorkedExampleInUtf16TakesOneUnitPerDoubleByteCharacter) {
    CodePageScope codepage(936);
    ASSERT_TRUE(codepage.Selected());
    ScratchFolder folder;
    CXmlProfile profile;
    // In code page 936 the bytes C4 E3 are one character, so they must become the single unit
    // 4F60, stored low byte first as 60 4F. Padding each byte with a zero would give two units
    // instead.
    FillWorkedExample(profile, "A&B\xC4\xE3");  // U+4F60 in code page 936

    ASSERT_EQ(profile.Save(folder.File("p.xml").c_str(), CXmlProfile::ENCODING_UNICODE), 1);

    const std::string ansi = Utf16Declared(kWorkedExample);
    // The escaped text A&amp;B is 7 characters long, so split points just behind the B, where the
    // double-byte character belongs. It is searched in the text with the changed declaration,
    // whose offsets are one higher than in kWorkedExample.
    const std::size_t split = ansi.find("A&amp;B") + 7;
    // Each call of AsciiToUtf16File puts FF FE in front. The substr(2) drops the second mark,
    // which would otherwise stand in the middle of the file.
    const std::string expected = AsciiToUtf16File(ansi.substr(0, split)) + "\x60\x4F" +
                                 AsciiToUtf16File(ansi.substr(split)).substr(2);
    EXPECT_EQ(ReadFileBytes(folder.File("p.xml")), expected);
}

TEST(ProfileFileSave, EmptyProfileInEveryEncoding) {
    ScratchFolder folder;
    CXmlProfile profile;
    const struct {
        CXmlProfile::ENCODING encoding;
        std::string bytes;
    } cases[] = {
        {CXmlProfile::ENCODING_ANSI, kEmptyProfile},
        {CXmlProfile::ENCODING_AUTO, kEmptyProfile},
        {CXmlProfile::ENCODING_UNICODE, AsciiToUtf16File(Utf16Declared(kEmptyProfile))},
    };
    // The UTF-16 case differs in more than its byte width: the declaration must name UTF-16 as
    // well, while ANSI and AUTO both keep UTF-8 there.
    for (const auto& c : cases) {
        ASSERT_EQ(profile.Save(folder.File("e.xml").c_str(), c.encoding), 1);
        EXPECT_EQ(ReadFileBytes(folder.File("e.xml")), c.bytes) << "encoding " << c.encoding;
    }
}

TEST(ProfileFileSave, LeavesOutEmptyKeysAndSectionsWithoutWrittenKeys) {
    ScratchFolder folder;
    CXmlProfile profile;
    // Three ways to have nothing to write: a section without keys, a key without a value and a key
    // without a name. Blank holds only keys of the last two kinds, so its section tags must be
    // missing too, while S loses just its gap key.
    profile.m_Sections.AddTail(new CXmlProfileSection());  // no keys, no name
    AddKey(profile, "Blank", "a", "");
    AddKey(profile, "Blank", "", "b");
    AddKey(profile, "S", "one", "1");
    AddKey(profile, "S", "gap", "");
    // The read-only value 5 comes out as readonly="1", so the file keeps only whether the flag was
    // set. The value also covers the escapes for the less-than sign, the ampersand and the
    // quotation mark.
    AddKey(profile, "S", "two", "a<b & \"c\"", 5);

    ASSERT_EQ(profile.Save(folder.File("p.xml").c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_EQ(ReadFileBytes(folder.File("p.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<profile>\r\n"
              "\t<section name=\"S\">\r\n"
              "\t\t<key name=\"one\" value=\"1\" xsflag=\"0\" sjflag=\"0\"/>\r\n"
              "\t\t<key name=\"two\" value=\"a&lt;b &amp; &quot;c&quot;\" readonly=\"1\" "
              "xsflag=\"0\" sjflag=\"0\"/>\r\n"
              "\t</section>\r\n"
              "</profile>\r\n");
}

TEST(ProfileFileSave, WritesTheVocabularyAsItStands) {
    ScratchFolder folder;
    CXmlProfile profile;
    // The names follow the field order of SetVocabulary: root, section, key, name, value,
    // readonly, xsflag, sjflag. The name attribute is shared, so id appears on both grp and item.
    SetVocabulary(profile, {"cfg", "grp", "item", "id", "val", "lock", "x", "s"});
    AddKey(profile, "g", "k", "v", 1, 3, 4);

    ASSERT_EQ(profile.Save(folder.File("p.xml").c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_EQ(ReadFileBytes(folder.File("p.xml")),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
              "<cfg>\r\n"
              "\t<grp id=\"g\">\r\n"
              "\t\t<item id=\"k\" val=\"v\" lock=\"1\" x=\"3\" s=\"4\"/>\r\n"
              "\t</grp>\r\n"
              "</cfg>\r\n");
}

// --- The line writer -----------------------------------------------------------

TEST(ProfileFileWriteString, GrowsItsBufferOnlyWhenALineNeedsMore) {
    ScratchFolder folder;
    ProfileProbe profile;
    platform::FileHandle file = platform::OpenReplace(folder.File("w.txt").c_str());
    ASSERT_TRUE(platform::IsValid(file));

    // The expected sizes fit a buffer that starts at 4098 bytes, has to hold 2n bytes for a line
    // of n characters, and grows to 2n + 2 when it is too small. For 3000 characters, 6000 is more
    // than 4098, so it becomes 6002. For 3001, exactly 6002 are needed and it stays. For 3002,
    // 6004 no longer fit and it becomes 6006.
    EXPECT_EQ(profile.WriteString(file, "a", CXmlProfile::ENCODING_ANSI, 0), 1);
    EXPECT_EQ(profile.m_nWriteBufSize, 4098u);
    const std::string line3000(3000, 'b'), line3001(3001, 'c'), line3002(3002, 'd');
    EXPECT_EQ(profile.WriteString(file, line3000.c_str(), CXmlProfile::ENCODING_ANSI, 0), 1);
    EXPECT_EQ(profile.m_nWriteBufSize, 6002u);
    // The size alone would not show a buffer that was freed and allocated again at the same size,
    // so the address is compared as well.
    unsigned char* buffer = profile.m_pWriteBuf;
    EXPECT_EQ(profile.WriteString(file, line3001.c_str(), CXmlProfile::ENCODING_ANSI, 0), 1);
    EXPECT_EQ(profile.m_nWriteBufSize, 6002u);
    EXPECT_EQ(profile.m_pWriteBuf, buffer);
    EXPECT_EQ(profile.WriteString(file, line3002.c_str(), CXmlProfile::ENCODING_ANSI, 0), 1);
    EXPECT_EQ(profile.m_nWriteBufSize, 6006u);
    ASSERT_TRUE(platform::CommitReplace(file));

    // The lines come out back to back: WriteString adds no line end of its own, and growing the
    // buffer neither loses nor repeats text.
    EXPECT_EQ(ReadFileBytes(folder.File("w.txt")), "a" + line3000 + line3001 + line3002);
}

TEST(ProfileFileWriteString, RefusesEmptyTextAndBadHandlesWritingNothing) {
    ScratchFolder folder;
    ProfileProbe profile;
    // Both kinds of bad handle, null and the platform's invalid value, are turned down before the
    // buffer is allocated, which the null m_pWriteBuf shows.
    EXPECT_EQ(profile.WriteString(nullptr, "x", CXmlProfile::ENCODING_ANSI, 0), 0);
    EXPECT_EQ(profile.WriteString(platform::InvalidHandle(), "x", CXmlProfile::ENCODING_ANSI, 0), 0);
    EXPECT_EQ(profile.m_pWriteBuf, nullptr);

    platform::FileHandle file = platform::OpenReplace(folder.File("w.txt").c_str());
    ASSERT_TRUE(platform::IsValid(file));
    // These refused calls ask for the mark too. Had either written it, the file would begin with
    // FF FE twice and the comparison at the end would fail.
    EXPECT_EQ(profile.WriteString(file, "", CXmlProfile::ENCODING_UNICODE, 1), 0);
    EXPECT_EQ(profile.WriteString(file, nullptr, CXmlProfile::ENCODING_UNICODE, 1), 0);
    // The mark goes out only with a text, and only when asked for.
    EXPECT_EQ(profile.WriteString(file, "<a>", CXmlProfile::ENCODING_UNICODE, 1), 1);
    EXPECT_EQ(profile.WriteString(file, "b", CXmlProfile::ENCODING_UNICODE, 0), 1);
    ASSERT_TRUE(platform::CommitReplace(file));
    EXPECT_EQ(ReadFileBytes(folder.File("w.txt")), AsciiToUtf16File("<a>b"));
}

// --- Saving safely ---------------------------------------------------------------

TEST(ProfileFileSave, RefusesMissingNamesAndUncreatableFilesKeepingTheModifiedFlag) {
    ScratchFolder folder;
    CXmlProfile profile;
    FillWorkedExample(profile);
    profile.m_bModified = 1;
    EXPECT_EQ(profile.Save(nullptr, CXmlProfile::ENCODING_ANSI), 0);
    EXPECT_EQ(profile.Save("", CXmlProfile::ENCODING_ANSI), 0);
    EXPECT_EQ(profile.Save(CXmlProfile::ENCODING_ANSI), 0);  // never loaded: no file name
    // The folder named missing does not exist, so no file can be created there. Each refusal has
    // to leave m_bModified set, or a later Close would take the unsaved changes for saved.
    EXPECT_EQ(profile.Save(folder.File("missing/p.xml").c_str(), CXmlProfile::ENCODING_ANSI), 0);
    EXPECT_EQ(profile.m_bModified, 1);
}

TEST(ProfileFileSave, RefusesAZeroByteThatWouldCutItsLineKeepingTheOldFile) {
    ScratchFolder folder;
    const std::string path = folder.File("p.xml");
    WriteFileBytes(path, kWorkedExample);
    CXmlProfile profile;
    // The value is set through the returned key, because AddKey takes a C string and would stop at
    // the zero byte. The length 3 is needed for the same reason. Save must fail here rather than
    // write a line that ends after the a.
    AddKey(profile, "s", "k", "v")->m_strValue = std::string("a\0b", 3);
    EXPECT_EQ(profile.Save(path.c_str(), CXmlProfile::ENCODING_ANSI), 0);
    EXPECT_EQ(ReadFileBytes(path), kWorkedExample);
}

TEST(ProfileFileSave, SuccessClearsOnlyTheModifiedFlag) {
    ScratchFolder folder;
    CXmlProfile profile;
    FillWorkedExample(profile);
    // The fields are set by hand to look like a profile loaded from loaded.xml, without creating
    // that file. Saving under another name must leave the profile tied to its own name and
    // encoding.
    profile.m_strFileName = folder.File("loaded.xml");
    profile.m_nEncoding = CXmlProfile::ENCODING_UNICODE;
    profile.m_bFileOpen = 1;
    profile.m_bModified = 1;

    ASSERT_EQ(profile.Save(folder.File("other.xml").c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_EQ(profile.m_bModified, 0);
    EXPECT_EQ(profile.m_strFileName, folder.File("loaded.xml"));
    EXPECT_EQ(profile.m_nEncoding, CXmlProfile::ENCODING_UNICODE);
    EXPECT_EQ(profile.m_bFileOpen, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.File("loaded.xml")));

    // This overload takes the name from m_strFileName but the encoding from its argument: the file
    // comes out in ANSI although m_nEncoding holds ENCODING_UNICODE.
    ASSERT_EQ(profile.Save(CXmlProfile::ENCODING_ANSI), 1);  // under m_strFileName
    EXPECT_EQ(ReadFileBytes(folder.File("loaded.xml")), kWorkedExample);
}

TEST(ProfileFileSave, ThroughASymbolicLinkReplacesTheFileItPointsTo) {
    ScratchFolder folder;
    WriteFileBytes(folder.File("real.xml"), "old");
    std::error_code error;
    // The relative target is resolved from the folder of the link, so it means real.xml beside it.
    // Some systems refuse to create links, in which case the test is skipped rather than failed.
    std::filesystem::create_symlink("real.xml", folder.File("link.xml"), error);
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();

    CXmlProfile profile;
    FillWorkedExample(profile);
    ASSERT_EQ(profile.Save(folder.File("link.xml").c_str(), CXmlProfile::ENCODING_ANSI), 1);
    // Renaming a finished file over the link's own path would turn the link into a plain file and
    // leave real.xml with its old text. Both checks together rule that out.
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("link.xml")));
    EXPECT_EQ(ReadFileBytes(folder.File("real.xml")), kWorkedExample);
}

#ifdef VEVORE_TEST_HAS_FILE_SIZE_LIMIT
// A file size limit makes the writes fail midway, as a full disk would.
class FileSizeLimit {
public:
    // By default SIGXFSZ ends the process when a write passes the limit. With the signal ignored,
    // the write fails with an error that Save can report, so the signal is set before the limit.
    // Only the soft limit is lowered; the hard one stays, which lets the destructor raise the soft
    // limit again without special rights.
    explicit FileSizeLimit(rlim_t bytes) {
        m_formerHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_former);
        rlimit limit = m_former;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // The limit goes back first and the signal handler second, so there is no moment when the low
    // limit meets the default, process-ending action.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_former);
        std::signal(SIGXFSZ, m_formerHandler);
    }
    // A copy would restore the process-wide limit and handler a second time, possibly while
    // another object still relies on them.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    // The constructor cannot return a result, so the test asks here whether the limit took hold.
    // Without it the save would succeed and the test would fail for the wrong reason.
    bool Active() const { return m_active; }

private:
    rlimit m_former{};
    void (*m_formerHandler)(int) = nullptr;
    bool m_active = false;
};

TEST(ProfileFileSave, FailedWriteMidwayKeepsTheOldFileAndLeavesNoTemporaryFile) {
    ScratchFolder folder;
    const std::string path = folder.File("p.xml");
    WriteFileBytes(path, kWorkedExample);
    CXmlProfile profile;
    // A key line takes at least 52 bytes, so 20000 of them come to more than a million. That is
    // far over the 65536 allowed, and the failure falls in the middle of the keys.
    for (int i = 0; i < 20000; ++i) AddKey(profile, "big", ("k" + std::to_string(i)).c_str(), "v");
    profile.m_bModified = 1;

    int result = -1;
    {
        // The limit covers the whole process, so the scope is kept to the save itself and the
        // checks run after it is lifted. The start value -1 is neither of the results Save gives
        // in these tests.
        FileSizeLimit limit(64 * 1024);
        ASSERT_TRUE(limit.Active());
        result = profile.Save(path.c_str(), CXmlProfile::ENCODING_ANSI);
    }
    EXPECT_EQ(result, 0);
    EXPECT_EQ(profile.m_bModified, 1);
    EXPECT_EQ(ReadFileBytes(path), kWorkedExample);
    std::vector<std::string> files;
    // The folder must list p.xml and nothing else: a half-written temporary file left behind by
    // the failed save would show up as a second entry.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"p.xml"});
}
#endif

// --- Close -----------------------------------------------------------------------

TEST(ProfileFileClose, SavesOnlyAChangedProfileWhenAsked) {
    ScratchFolder folder;
    const std::string path = folder.File("p.xml");
    WriteFileBytes(path, kWorkedExample);
    // Only the pair modified and save both set may write; the other three pairs must leave the
    // disk alone.
    const struct {
        int modified;
        int save;
        bool written;
    } cases[] = {{0, 1, false}, {1, 0, false}, {1, 1, true}, {0, 0, false}};
    for (const auto& c : cases) {
        CXmlProfile profile;
        ASSERT_EQ(profile.Load(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
        // With the loaded file removed, its existence after Close tells whether Close wrote
        // anything. Comparing contents could not, since an unchanged profile would give the same
        // bytes.
        std::filesystem::remove(path);
        profile.m_bModified = c.modified;
        profile.Close(c.save);
        EXPECT_EQ(std::filesystem::exists(path), c.written)
            << "modified " << c.modified << " save " << c.save;
        // A write clears the modified flag through Save. Without one the flag keeps its value, so
        // closing without saving does not make the changes look saved. The open flag is cleared in
        // all four cases.
        EXPECT_EQ(profile.m_bModified, c.written ? 0 : c.modified);
        EXPECT_EQ(profile.m_bFileOpen, 0);
        EXPECT_EQ(profile.m_Sections.Count(), 2u);  // Close keeps the contents
        // The next round loads from this path, so the file is put back when Close has not written
        // it.
        if (!c.written) WriteFileBytes(path, kWorkedExample);
    }
    EXPECT_EQ(ReadFileBytes(path), kWorkedExample);
}

// Close goes by the encoding requested at the load, not the one found in the file. A UTF-16 file
// loaded with AUTO is recognised by its mark, yet after a change it is written back as ANSI with a
// UTF-8 declaration.
TEST(ProfileFileClose, WritesInTheEncodingGivenToTheLoad) {
    ScratchFolder folder;
    const std::string path = folder.File("p.xml");
    const std::string utf16 = AsciiToUtf16File(Utf16Declared(kWorkedExample));
    const struct {
        CXmlProfile::ENCODING loadedWith;
        std::string written;
    } cases[] = {
        {CXmlProfile::ENCODING_UNICODE, utf16},
        {CXmlProfile::ENCODING_AUTO, kWorkedExample},  // read as UTF-16, written as ANSI
    };
    for (const auto& c : cases) {
        WriteFileBytes(path, utf16);
        CXmlProfile profile;
        ASSERT_EQ(profile.Load(path.c_str(), c.loadedWith), 1);
        profile.m_bModified = 1;
        profile.Close(1);
        EXPECT_EQ(ReadFileBytes(path), c.written) << "loaded with " << c.loadedWith;
    }
}

// --- Loading -----------------------------------------------------------------------

std::string RenamedRoot(std::string text) {
    // Only the start tag changes, since the end tag has a slash before the name and does not
    // match. Element names are compared with their case, unlike section and key names, so this
    // root is not recognised: the load succeeds with no sections.
    text.replace(text.find("<profile>"), 9, "<Profile>");
    return text;
}

// The root element is left open: each case adds its sections and the closing tag itself.
const char kProfileStart[] = "<?xml version=\"1.0\"?>\r\n<profile>";

// The cases fill these fields by position. The trailing numbers are repeated keys, bad keys,
// repeated section and the skip setting, so "0, 0, 0, 0" turns skipping off while a lone 1 means
// one repeated key.
struct LoadCase {
    const char* what;
    std::string text;
    int result;
    std::string contents;
    int dupKeys = 0;
    int badKeys = 0;
    int dupSection = 0;
    int skipDupKeys = 1;
};

TEST(ProfileFileLoad, ReadsWhatItCanAndCountsWhatItSkips) {
    const std::string s = kProfileStart;
    // Some results are easy to misread. A repeated section stops the load with 0 but keeps what
    // came before it, so b is not reached. An empty section does not count, so a second one of
    // that name is no repeat. Keys in an unnamed section are not counted as bad. Flags keep their
    // number: " +7x" gives 7 and "yes" gives 0. References are decoded once, so &amp;lt; becomes
    // &lt;, and tab, CR and LF become three blanks.
    const LoadCase cases[] = {
        {"worked example", kWorkedExample, 1,
         "Main{Width=800|Title=A&B ro1 xs2 sj-1} Lock(ro1){k=v}"},
        {"root of another name", RenamedRoot(kWorkedExample), 1, ""},
        {"repeated section ends the load",
         s + "<section name=\"a\"><key name=\"x\" value=\"1\"/></section>"
             "<section name=\"A\"><key name=\"y\" value=\"2\"/></section>"
             "<section name=\"b\"><key name=\"z\" value=\"3\"/></section></profile>",
         0, "a{x=1}", 0, 0, 1},
        {"section without usable keys is no section",
         s + "<section name=\"a\"/><section name=\"a\"><key name=\"x\" value=\"1\"/></section>"
             "</profile>",
         1, "a{x=1}"},
        {"repeated key skipped",
         s + "<section name=\"a\"><key name=\"x\" value=\"1\"/><key name=\"X\" value=\"2\"/>"
             "</section></profile>",
         1, "a{x=1}", 1},
        {"repeated key kept when asked",
         s + "<section name=\"a\"><key name=\"x\" value=\"1\"/><key name=\"X\" value=\"2\"/>"
             "</section></profile>",
         1, "a{x=1|X=2}", 0, 0, 0, 0},
        {"keys without name or value",
         s + "<section name=\"a\"><key name=\"x\" value=\"\"/><key value=\"1\"/></section>"
             "<section name=\"b\"><key name=\"y\" value=\"2\"/></section></profile>",
         1, "b{y=2}", 0, 2},
        {"unnamed section skipped with its keys",
         s + "<section><key name=\"x\" value=\"1\"/></section><section name=\"\">"
             "<key name=\"y\" value=\"2\"/></section></profile>",
         1, ""},
        {"key with end tag; other elements and deeper ones ignored",
         s + "<note name=\"n\"><key name=\"q\" value=\"q\"/></note><section name=\"a\">"
             "<key name=\"k\" value=\"v\"></key><item name=\"i\" value=\"v\"/>"
             "<key name=\"d\" value=\"1\"><key name=\"deep\" value=\"2\"/></key></section>"
             "</profile>",
         1, "a{k=v|d=1}"},
        {"flags as atoi reads them",
         s + "<section name=\"a\" readonly=\"0\"><key name=\"z\" value=\"1\" readonly=\"0\"/>"
             "<key name=\"m\" value=\"1\" readonly=\"-1\" xsflag=\" +7x\" sjflag=\"yes\"/>"
             "<key name=\"f\" value=\"1\" readonly=\"5\" sjflag=\"-2147483648\"/></section>"
             "<section name=\"b\" readonly=\"3\"><key name=\"k\" value=\"v\"/></section>"
             "</profile>",
         1, "a{z=1|m=1 ro-1 xs7|f=1 ro5 sj-2147483648} b(ro3){k=v}"},
        {"attributes in any order, references decoded, breaks read as blanks",
         s + "<section name=\"a\"><key sjflag=\"4\" value=\"&lt;&amp;lt;&gt;&quot;\t\r\nx\" "
             "name=\"k\"/></section></profile>",
         1, "a{k=<&lt;>\"   x sj4}"},
    };
    ScratchFolder folder;
    const std::string path = folder.File("case.xml");
    for (const LoadCase& c : cases) {
        WriteFileBytes(path, c.text);
        CXmlProfile profile;
        // The old key and the set modified flag must both be gone after the load, whether it
        // returns 1 or 0.
        AddKey(profile, "stale", "k", "v");
        profile.m_bModified = 1;
        profile.m_bSkipDupKeys = c.skipDupKeys;
        EXPECT_EQ(profile.Load(path.c_str(), CXmlProfile::ENCODING_ANSI), c.result) << c.what;
        EXPECT_EQ(Describe(profile), c.contents) << c.what;
        EXPECT_EQ(profile.m_nDupKeys, c.dupKeys) << c.what;
        EXPECT_EQ(profile.m_nBadKeys, c.badKeys) << c.what;
        EXPECT_EQ(profile.m_bDupSection, c.dupSection) << c.what;
        // The file counts as open even when a repeated section made Load return 0. A result of 0
        // alone therefore does not mean that nothing was loaded.
        EXPECT_EQ(profile.m_bFileOpen, 1) << c.what;
        EXPECT_EQ(profile.m_bModified, 0) << c.what;
        EXPECT_EQ(profile.m_nEncoding, CXmlProfile::ENCODING_ANSI) << c.what;
        EXPECT_EQ(profile.m_strFileName, path) << c.what;
    }
}

TEST(ProfileFileLoad, UnreadableFileEmptiesTheProfileAndReportsFailure) {
    ScratchFolder folder;
    WriteFileBytes(folder.File("empty.xml"), "");
    // The cases keep pointers into these two strings, so both have to outlive the table.
    const std::string missing = folder.File("missing.xml");
    const std::string empty = folder.File("empty.xml");
    const struct {
        const char* name;
        std::string expectedName;
    } cases[] = {{nullptr, ""}, {"", ""}, {missing.c_str(), missing}, {empty.c_str(), empty}};
    for (const auto& c : cases) {
        // A failed read must leave m_bFileOpen as it was, so both values are tried. The other
        // fields are reset: the encoding goes to AUTO although UNICODE was asked for, and the name
        // becomes the one given, or empty for null.
        for (int fileOpen : {0, 1}) {
            CXmlProfile profile;
            AddKey(profile, "stale", "k", "v");
            profile.m_nEncoding = CXmlProfile::ENCODING_UNICODE;
            profile.m_nBadKeys = 3;
            profile.m_bModified = 1;
            profile.m_bFileOpen = fileOpen;
            EXPECT_EQ(profile.Load(c.name, CXmlProfile::ENCODING_UNICODE), 0) << c.expectedName;
            EXPECT_EQ(Describe(profile), "");
            EXPECT_EQ(profile.m_strFileName, c.expectedName);
            EXPECT_EQ(profile.m_bFileOpen, fileOpen);
            EXPECT_EQ(profile.m_nEncoding, CXmlProfile::ENCODING_AUTO);
            EXPECT_EQ(profile.m_nBadKeys, 0);
            EXPECT_EQ(profile.m_bModified, 0);
        }
    }
}

TEST(ProfileFileLoad, Utf16FileByItsMarkKeepsTheEncodingGiven) {
    ScratchFolder folder;
    const std::string path = folder.File("p.xml");
    WriteFileBytes(path, AsciiToUtf16File(Utf16Declared(kWorkedExample)));
    CXmlProfile profile;
    ASSERT_EQ(profile.Load(path.c_str(), CXmlProfile::ENCODING_AUTO), 1);
    EXPECT_EQ(Describe(profile), "Main{Width=800|Title=A&B ro1 xs2 sj-1} Lock(ro1){k=v}");
    EXPECT_EQ(profile.m_nEncoding, CXmlProfile::ENCODING_AUTO);
}

TEST(ProfileFileLoad, ReadsTheVocabularyAsItStands) {
    ScratchFolder folder;
    const std::string path = folder.File("p.xml");
    // The file mixes both vocabularies. With the custom names, the key and section elements are
    // unknown and are passed over. With the standard names the root cfg is already unknown, so
    // nothing is read, yet the load still returns 1.
    WriteFileBytes(path,
                   "<cfg><grp id=\"g\" lock=\"1\"><item id=\"k\" val=\"v\" x=\"3\" s=\"4\"/>"
                   "<key name=\"n\" value=\"w\"/></grp><section name=\"s\"/></cfg>");
    CXmlProfile custom;
    SetVocabulary(custom, {"cfg", "grp", "item", "id", "val", "lock", "x", "s"});
    ASSERT_EQ(custom.Load(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_EQ(Describe(custom), "g(ro1){k=v xs3 sj4}");

    CXmlProfile standard;
    ASSERT_EQ(standard.Load(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_EQ(Describe(standard), "");
}

// The hash index of Load must agree with FindSection and FindKey, which
// compare by characters of the code page.
TEST(ProfileFileLoad, RepeatsAreFoundByCharactersOfTheCodePage) {
    ScratchFolder folder;
    const std::string path = folder.File("p.xml");
    {
        // Folding case byte by byte would take the trail bytes 41 and 61 for A and a and drop the
        // second key as a repeat. The last two keys do differ only in the case of a real letter,
        // so exactly one repeat is counted.
        CodePageScope codepage(936);
        ASSERT_TRUE(codepage.Selected());
        // Trail bytes 0x41 and 0x61 make two different characters.
        WriteFileBytes(path,
                       "<profile><section name=\"s\"><key name=\"\x81\x41\" value=\"1\"/>"
                       "<key name=\"\x81\x61\" value=\"2\"/><key name=\"a\xC4\xE3\" value=\"3\"/>"
                       "<key name=\"A\xC4\xE3\" value=\"4\"/></section></profile>");
        CXmlProfile profile;
        ASSERT_EQ(profile.Load(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
        EXPECT_EQ(Describe(profile), "s{\x81\x41=1|\x81\x61=2|a\xC4\xE3=3}");
        EXPECT_EQ(profile.m_nDupKeys, 1);
    }
    {
        // In UTF-8 the bytes C3 84 and C3 A4 are the capital and small form of one letter. Folding
        // only ASCII letters would miss that these section names are equal and load both.
        CodePageScope codepage(65001);
        ASSERT_TRUE(codepage.Selected());
        WriteFileBytes(path,
                       "<profile><section name=\"\xC3\x84x\"><key name=\"k\" value=\"1\"/></section>"
                       "<section name=\"\xC3\xA4X\"><key name=\"k\" value=\"2\"/></section></profile>");
        CXmlProfile profile;
        EXPECT_EQ(profile.Load(path.c_str(), CXmlProfile::ENCODING_ANSI), 0);
        EXPECT_EQ(profile.m_bDupSection, 1);
        EXPECT_EQ(Describe(profile), "\xC3\x84x{k=1}");
    }
}

TEST(ProfileFileLoad, ManyKeysWithScatteredRepeats) {
    ScratchFolder folder;
    const std::string path = folder.File("p.xml");
    std::string text = "<profile><section name=\"s\">";
    for (int i = 0; i < 100000; ++i)
        text += "<key name=\"k" + std::to_string(i) + "\" value=\"v\"/>";
    // Every thousandth name comes again with a capital K, from K0 to K99000, which makes 100
    // repeats. Their value is w, so a repeat that replaced its first key would show in the value
    // check below.
    for (int i = 0; i < 100000; i += 1000) text += "<key name=\"K" + std::to_string(i) + "\" value=\"w\"/>";
    text += "</section></profile>";
    WriteFileBytes(path, text);
    CXmlProfile profile;
    ASSERT_EQ(profile.Load(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    ASSERT_EQ(profile.m_Sections.Count(), 1u);
    EXPECT_EQ(profile.m_Sections.First()->m_pData->m_Keys.Count(), 100000u);
    EXPECT_EQ(profile.m_nDupKeys, 100);
    // Searching with the capital K must find the key stored as k99000, so FindKey agrees with the
    // load on which names are equal.
    CXmlProfile::KeyNode* key = profile.FindKey("s", "K99000");
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->m_pData->m_strValue, "v");
}

TEST(ProfileFileSize, ReportsBytesOrZero) {
    ScratchFolder folder;
    WriteFileBytes(folder.File("empty"), "");
    WriteFileBytes(folder.File("full"), std::string(1234, 'x'));
    ProfileProbe profile;
    // Zero stands for no name, a missing file and an empty file alike, so a caller cannot tell
    // these apart by the size.
    EXPECT_EQ(profile.GetProfileFileSize(nullptr), 0u);
    EXPECT_EQ(profile.GetProfileFileSize(folder.File("missing").c_str()), 0u);
    EXPECT_EQ(profile.GetProfileFileSize(folder.File("empty").c_str()), 0u);
    EXPECT_EQ(profile.GetProfileFileSize(folder.File("full").c_str()), 1234u);
}

}  // namespace
