// The POSIX platform layer: reading files, the crash-safe replace, code page
// conversion, local time and the debug sink.
#include <signal.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/codepage.h"
#include "platform/platform.h"

namespace {

namespace fs = std::filesystem;
namespace platform = vevore::platform;

// A fresh folder per test, removed afterwards.
class PlatformFiles : public ::testing::Test {
protected:
    // mkdtemp swaps the six X characters for a unique suffix in place, so it needs the writable
    // buffer behind pattern, and folder_ can be set only after the call.
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "vevore-platform-XXXXXX").string();
        ASSERT_NE(::mkdtemp(&pattern[0]), nullptr);
        folder_ = pattern;
    }
    void TearDown() override {
        // Owner permissions are added first because remove_all cannot list or empty a folder whose
        // bits forbid it. Both calls take an error code, so a failed cleanup does not throw out of
        // the fixture.
        std::error_code ignored;
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder_, ignored);
    }

    // The name may contain subfolders, as in "real/link2". It must be relative, since joining an
    // absolute path would drop folder_.
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // Binary mode and the string's own length keep zero bytes and "\r\n" as they are. The
    // temporary stream closes at the end of the statement, so the bytes are in the file before a
    // test opens it.
    static void Write(const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }

    // Reads through the platform layer itself. A failure is recorded with EXPECT, so the test goes
    // on with whatever content holds.
    static std::string Read(const std::string& path) {
        std::string content;
        EXPECT_TRUE(platform::ReadWholeFile(path.c_str(), &content)) << path;
        return content;
    }

    // Names in the folder: a replace must leave no temporary file behind.
    std::set<std::string> Names() const {
        // Covers only the top level of the folder: subfolders and links count as names, but what
        // lies inside a subfolder needs its own listing. The set makes comparisons independent of
        // directory order.
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    // Replaces path with content written in pieces of `piece` bytes.
    static bool Replace(const std::string& path, const std::string& content,
                        std::size_t piece = 7) {
        // Reports failure by its result and not by a gtest assertion, so a forked child can use it
        // too. The handle ends in exactly one of AbortReplace or CommitReplace.
        platform::FileHandle file = platform::OpenReplace(path.c_str());
        if (!platform::IsValid(file)) return false;
        // The last piece may be short: 16 bytes in pieces of 7 go out as 7, 7 and 2. Empty content
        // skips the loop and commits a handle that was never written. A piece of 0 would loop for
        // ever.
        for (std::size_t at = 0; at < content.size(); at += piece) {
            const std::string part = content.substr(at, piece);
            if (!platform::WriteBytes(file, part.data(), static_cast<std::uint32_t>(part.size()))) {
                platform::AbortReplace(file);
                return false;
            }
        }
        return platform::CommitReplace(file);
    }

    // Set by SetUp and read by the path helpers; TearDown deletes everything below it.
    fs::path folder_;
};

// Steps through the alphabet by 7, giving "ahovc..." with a period of 26. Neighbouring bytes
// differ, so lost, repeated or swapped pieces show up in a comparison unless they shift the text
// by a multiple of 26.
std::string Pattern(std::size_t size) {
    std::string text(size, '\0');
    for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i * 7 % 26);
    return text;
}

TEST_F(PlatformFiles, ReadsFilesAndReportsMissingOnes) {
    const std::string path = Path("data.bin");
    // The length is given because the constructor would otherwise stop at the embedded zero: 3 + 1
    // + 3 + 2 + 5 = 14 bytes.
    const std::string content("one\0two\r\nthree", 14);
    Write(path, content);

    std::uint64_t size = 0;
    platform::FileHandle file = platform::OpenExisting(path.c_str(), &size);
    ASSERT_TRUE(platform::IsValid(file));
    EXPECT_EQ(size, 14u);
    char buffer[32];
    std::uint32_t read = 0;
    // Ten bytes end just after the "t" of "three", so the next read asks for 32 and gets the
    // remaining 4. This shows that the handle keeps its position between calls.
    ASSERT_TRUE(platform::ReadBytes(file, buffer, 10, &read));
    EXPECT_EQ(std::string(buffer, read), content.substr(0, 10));
    ASSERT_TRUE(platform::ReadBytes(file, buffer, sizeof buffer, &read));
    EXPECT_EQ(std::string(buffer, read), content.substr(10)) << "short read at the end";
    // The end of the file is a success with zero bytes, not an error. A reading loop must
    // therefore stop on the count and not on the result.
    ASSERT_TRUE(platform::ReadBytes(file, buffer, sizeof buffer, &read));
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(platform::CloseFile(file));

    EXPECT_EQ(Read(path), content);
    EXPECT_FALSE(platform::IsValid(platform::OpenExisting(Path("missing").c_str())));
    EXPECT_FALSE(platform::IsValid(platform::OpenExisting(folder_.c_str()))) << "a folder";
    EXPECT_FALSE(platform::IsValid(platform::OpenExisting(nullptr)));
    // A failed read must leave the caller's string as it was, so the string starts with a value
    // that would reveal a change.
    std::string untouched = "kept";
    EXPECT_FALSE(platform::ReadWholeFile(Path("missing").c_str(), &untouched));
    EXPECT_EQ(untouched, "kept");

    EXPECT_TRUE(platform::RemoveFile(path.c_str()));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_FALSE(platform::RemoveFile(path.c_str())) << "already gone";
}

// A named pipe without a writer would block a plain open for ever; it is
// refused at once, like every other thing that is not a regular file.
TEST_F(PlatformFiles, OpenRefusesPipesAndDevicesWithoutBlocking) {
    const std::string pipe = Path("pipe");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(platform::IsValid(platform::OpenExisting(pipe.c_str())));
    std::string untouched = "kept";
    EXPECT_FALSE(platform::ReadWholeFile(pipe.c_str(), &untouched));
    EXPECT_EQ(untouched, "kept");
    // A device such as this one has no end, so reading it whole would not finish.
    EXPECT_FALSE(platform::IsValid(platform::OpenExisting("/dev/zero")));
}

// Sizes come whole in 64 bits, never cut to 32 (which would make 4 GiB and
// 5 bytes a file of 5 bytes).
TEST_F(PlatformFiles, OpenGivesSizesOf4GiBAndMoreWhole) {
    const std::string path = Path("sparse");
    Write(path, "");
    // The lengths surround the 32-bit limit: the largest value that fits, then 4 GiB, which would
    // be cut to 0, then 4 GiB and 5 bytes. truncate only extends the file with a hole, so no
    // gigabytes are written.
    for (const long long length : {0xFFFFFFFFll, 0x100000000ll, 0x100000005ll}) {
        ASSERT_EQ(::truncate(path.c_str(), length), 0);
        std::uint64_t size = 0;
        platform::FileHandle file = platform::OpenExisting(path.c_str(), &size);
        ASSERT_TRUE(platform::IsValid(file));
        EXPECT_EQ(size, static_cast<std::uint64_t>(length));
        platform::CloseFile(file);
    }
}

TEST_F(PlatformFiles, ReplacePutsTheContentInPlace) {
    const std::string path = Path("profile.xml");
    Write(path, "old content");
    // Small pieces go through the buffer; pieces over its size go straight
    // through; both must come out in order.
    const std::string content = Pattern(300000);
    // The same 300000 bytes arrive in 300000, 300 and 3 writes.
    for (std::size_t piece : {std::size_t{1}, std::size_t{1000}, std::size_t{100000}}) {
        ASSERT_TRUE(Replace(path, content, piece)) << piece;
        EXPECT_EQ(Read(path), content) << piece;
    }
    // No WriteBytes call happens here, so the commit alone must turn the long file into an empty
    // one.
    ASSERT_TRUE(Replace(path, ""));
    EXPECT_EQ(Read(path), "");
    ASSERT_TRUE(Replace(Path("new.xml"), "fresh"));
    EXPECT_EQ(Read(Path("new.xml")), "fresh");
    EXPECT_EQ(Names(), (std::set<std::string>{"profile.xml", "new.xml"}));
}

TEST_F(PlatformFiles, AbortLeavesTheOldFile) {
    const std::string path = Path("profile.xml");
    Write(path, "old content");
    platform::FileHandle file = platform::OpenReplace(path.c_str());
    ASSERT_TRUE(platform::IsValid(file));
    // The write is large so that the check below runs with much of the new content already handed
    // over, not just a few bytes waiting.
    const std::string big = Pattern(200000);
    ASSERT_TRUE(platform::WriteBytes(file, big.data(), static_cast<std::uint32_t>(big.size())));
    EXPECT_EQ(Read(path), "old content") << "nothing reaches the target before the commit";
    platform::AbortReplace(file);
    EXPECT_EQ(Read(path), "old content");
    EXPECT_EQ(Names(), std::set<std::string>{"profile.xml"});

    // A replace handle closed like a read handle is dropped the same way.
    file = platform::OpenReplace(path.c_str());
    ASSERT_TRUE(platform::WriteBytes(file, "x", 1));
    // Closing is not committing: the false result tells the caller that the new content was not
    // put in place, while a read handle closes with true.
    EXPECT_FALSE(platform::CloseFile(file));
    EXPECT_EQ(Read(path), "old content");
    EXPECT_EQ(Names(), std::set<std::string>{"profile.xml"});
}

// A full disk, made with a file size limit in a child process: the write
// fails, the failure sticks, the commit reports it, and the old file stays.
TEST_F(PlatformFiles, FailedWriteKeepsTheOldFile) {
    const std::string path = Path("profile.xml");
    Write(path, "old content");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The size limit and the ignored signal apply to a whole process, so they are set in a child.
    // It leaves through _exit, which skips the fixture's cleanup and the parent's copied output
    // buffers; its exit code names the step that failed.
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // By default, passing this limit raises SIGXFSZ and kills the process. With the signal
        // ignored, the write returns an error instead, much as on a full disk.
        const struct rlimit limit = {100000, 100000};
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(10);
        platform::FileHandle file = platform::OpenReplace(path.c_str());
        if (!platform::IsValid(file)) ::_exit(11);
        const std::string piece = Pattern(1000);
        bool failed = false;
        // Up to 300000 bytes are offered against a limit of 100000. The loop runs until a failure
        // appears, because buffering may delay it past the write that crosses the limit.
        for (int i = 0; i < 300 && !failed; ++i) failed = !platform::WriteBytes(file, piece.data(), 1000);
        if (!failed) ::_exit(12);
        // One byte might fit into a buffer even after the failure. Accepting it would let a caller
        // who missed the first error carry on with content that has a gap.
        if (platform::WriteBytes(file, "x", 1)) ::_exit(13);  // sticky
        ::_exit(platform::CommitReplace(file) ? 14 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself, so death by a signal is
    // ruled out first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 setrlimit, 11 open, 12 no failure, 13 not sticky, 14 commit";
    EXPECT_EQ(Read(path), "old content");
    EXPECT_EQ(Names(), std::set<std::string>{"profile.xml"});
}

TEST_F(PlatformFiles, FailedRenameKeepsTheFolderClean) {
    const std::string path = Path("profile.xml");
    Write(path, "old content");
    platform::FileHandle file = platform::OpenReplace(path.c_str());
    ASSERT_TRUE(platform::IsValid(file));
    ASSERT_TRUE(platform::WriteBytes(file, "new", 3));
    // The target turns into a folder before the commit: the rename fails.
    fs::remove(path);
    // rename does not put a regular file over a directory, so the error arises in the commit,
    // after opening and writing have succeeded.
    fs::create_directory(path);
    // The failed commit must also remove its temporary file; the name check below would find it.
    EXPECT_FALSE(platform::CommitReplace(file));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(Names(), std::set<std::string>{"profile.xml"});
}

TEST_F(PlatformFiles, ReplaceRefusesWhatIsNotARegularFile) {
    EXPECT_FALSE(platform::IsValid(platform::OpenReplace(folder_.c_str())));
    // As root, a rename over this path would swap the device for an ordinary file, so the refusal
    // has to come at opening.
    EXPECT_FALSE(platform::IsValid(platform::OpenReplace("/dev/null")));
    EXPECT_FALSE(platform::IsValid(platform::OpenReplace(Path("no/such/folder/x").c_str())));
    EXPECT_FALSE(platform::IsValid(platform::OpenReplace("")));
    EXPECT_FALSE(platform::IsValid(platform::OpenReplace(nullptr)));
    // A refused open must not leave a temporary file behind either.
    EXPECT_TRUE(Names().empty());
}

TEST_F(PlatformFiles, ReplaceKeepsPermissions) {
    const std::string path = Path("private.xml");
    Write(path, "old");
    // chmod ignores the umask, so the mode is exactly 0640 before the replace. The new file must
    // take over that mode and not one of its own.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(Replace(path, "new"));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The mask drops the file type bits of st_mode and keeps the permission, set-id and sticky
    // bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);

    // A new file gets 0666 less the umask, as a plain create would.
    const mode_t saved = ::umask(027);
    // 0666 less 027 is 0640. The umask belongs to the whole process, so the result is stored and
    // checked only after the old mask is back; a failed ASSERT here would leave it changed for
    // later tests.
    const bool created = Replace(Path("new.xml"), "new");
    ::umask(saved);
    ASSERT_TRUE(created);
    ASSERT_EQ(::stat(Path("new.xml").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Replacing renames, which the folder's permission allows; a file the caller
// may not write must be refused all the same. Checked as an unprivileged
// user, for whom the permission bits count.
TEST_F(PlatformFiles, ReplaceRefusesAFileTheCallerMayNotWrite) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to switch to an unprivileged user";
    const uid_t nobody = 65534;
    // mkdtemp makes the folder 0700, which the other user could not even enter. The new mode has
    // no sticky bit, which would stop that user from renaming over a file owned by root.
    fs::permissions(folder_, fs::perms::all);  // a folder anyone may change
    const std::string locked = Path("locked.xml");
    const std::string open = Path("open.xml");
    Write(locked, "old");
    Write(open, "old");
    // Root owns both files, so the child falls under the last digit: 4 lets it only read this one,
    // while 6 lets it write the other.
    ASSERT_EQ(::chmod(locked.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(open.c_str(), 0666), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group must change first, because after setuid the process no longer has the right to
        // change it.
        if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(10);
        if (platform::IsValid(platform::OpenReplace(locked.c_str()))) ::_exit(11);
        ::_exit(Replace(open, "new") ? 0 : 12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10 setuid, 11 read-only file opened, 12 writable refused";
    EXPECT_EQ(Read(locked), "old");
    EXPECT_EQ(Read(open), "new");
    EXPECT_EQ(Names(), (std::set<std::string>{"locked.xml", "open.xml"}));
}

TEST_F(PlatformFiles, ReplaceThroughSymbolicLinksKeepsTheLinks) {
    fs::create_directory(folder_ / "real");
    Write(Path("real/target.xml"), "old");
    // A chain of two links, the second relative to its own folder.
    fs::create_symlink("real/target.xml", folder_ / "link1");
    // Starting from link2, the chain goes to link1 by its full path and then to "real/target.xml",
    // which counts from the folder of link1. Resolving it from the folder of link2 would give
    // "real/real/target.xml".
    fs::create_symlink(folder_ / "link1", folder_ / "real" / "link2");
    ASSERT_TRUE(Replace(Path("real/link2"), "new"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "link1"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "real" / "link2"));
    EXPECT_EQ(Read(Path("real/target.xml")), "new");

    // A link to a file that does not exist yet creates that file.
    fs::create_symlink("real/later.xml", folder_ / "dangling");
    ASSERT_TRUE(Replace(Path("dangling"), "created"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "dangling"));
    EXPECT_EQ(Read(Path("real/later.xml")), "created");

    EXPECT_EQ(Names(), (std::set<std::string>{"real", "link1", "dangling"}));
    std::set<std::string> inReal;
    // A temporary file made beside the links' end would lie in this subfolder, where Names() does
    // not look.
    for (const auto& entry : fs::directory_iterator(folder_ / "real")) {
        inReal.insert(entry.path().filename().string());
    }
    EXPECT_EQ(inReal, (std::set<std::string>{"target.xml", "link2", "later.xml"}));

    // The link names itself, so following it must give up at some point and refuse instead of
    // circling.
    fs::create_symlink("loop", folder_ / "loop");
    EXPECT_FALSE(platform::IsValid(platform::OpenReplace(Path("loop").c_str())));
}

// --- Conversion --------------------------------------------------------------

class PlatformConversion : public ::testing::Test {
protected:
    // The selected code page is shared state that the conversion calls read without taking it as
    // an argument. Setting it back to UTF-8 keeps one test's last choice from reaching the next.
    void TearDown() override { vevore::SelectCodePage(65001); }
};

// A pair that must convert exactly in both directions, with nothing lost.
struct RoundTrip {
    unsigned int codepage;
    std::string ansi;
    std::u16string utf16;
};

TEST_F(PlatformConversion, ConvertsCharactersBothWays) {
    // Several double-byte rows have a second byte that is also an ASCII character. In 932, 83 5C
    // must become the single U+30BD, not a bad byte and a backslash. U+1F600 checks four UTF-8
    // bytes against two UTF-16 units.
    const std::vector<RoundTrip> cases = {
        {65001, "", u""},
        {65001, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"a\u00E9\u20AC\U0001F600"},
        {65001, std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
        {936, "\xD6\xD0\xCE\xC4", u"\u4E2D\u6587"},  // 中文
        {936, "\x83\x41", u"\u50BE"},                // trail in the letter range
        {936, "\x81\x5C", u"\u4E57"},                // trail 0x5C
        {936, "\x80", u"\u20AC"},
        {932, "\x82\xA0", u"\u3042"},                // あ
        {932, "\x83\x5C", u"\u30BD"},                // ソ, trail 0x5C
        {932, "\x83\x41", u"\u30A2"},                // ア, trail "A"
        {932, "\xB1", u"\uFF71"},                    // half-width ｱ
        {949, "\xB0\xA1", u"\uAC00"},                // 가
        {950, "\xA4\x5C", u"\u4E48"},                // trail 0x5C
        {1252, "\x80\xE9", u"\u20AC\u00E9"},
    };
    for (const RoundTrip& c : cases) {
        // Stops at a page that cannot be selected, since the conversion would otherwise run with
        // another page and give misleading results.
        ASSERT_TRUE(vevore::SelectCodePage(c.codepage));
        EXPECT_EQ(platform::AnsiToUtf16(c.ansi), c.utf16)
            << c.codepage << " " << ::testing::PrintToString(c.ansi);
        EXPECT_EQ(platform::Utf16ToAnsi(c.utf16), c.ansi)
            << c.codepage << " " << ::testing::PrintToString(c.ansi);
    }
}

// A lossy conversion in one direction. The test that uses it decides which side is the input: ansi
// for malformed bytes, utf16 for characters the page lacks.
struct OneWay {
    unsigned int codepage;
    std::string ansi;
    std::u16string utf16;
};

TEST_F(PlatformConversion, MalformedAnsiBecomesQuestionMarks) {
    // Only the bad bytes are replaced: in "a", C3, "(" the C3 lacks its continuation byte and
    // becomes "?", while the "(" is kept. Some literals are split because a hex escape takes in
    // all hex digits that follow, so "\x20b" would be one escape.
    const std::vector<OneWay> cases = {
        {65001, "a\xC3(", u"a?("},
        {65001, "\xE2\x82", u"??"},            // truncated: each byte alone
        {65001, "\xC0\xAF", u"??"},            // overlong
        {65001, "\xED\xA0\x80x", u"???x"},     // encoded surrogate
        {65001, "\xF4\x90\x80\x80", u"????"},  // past U+10FFFF
        {932, "\x81\x20" "b", u"? b"},         // no character: the space survives
        {932, "a\x82", u"a?"},                 // lead byte cut off at the end
        {936, "\xFF" "a", u"?a"},
        {1252, "\x81", u"?"},                  // undefined in 1252
    };
    for (const OneWay& c : cases) {
        ASSERT_TRUE(vevore::SelectCodePage(c.codepage));
        EXPECT_EQ(platform::AnsiToUtf16(c.ansi), c.utf16)
            << c.codepage << " " << ::testing::PrintToString(c.ansi);
    }
}

TEST_F(PlatformConversion, UnmappableAndLoneSurrogatesBecomeQuestionMarks) {
    const std::vector<OneWay> cases = {
        {65001, "?x", u"\xD800x"},
        {65001, "a?", u"a\xD83D"},
        {65001, "?a", std::u16string(u"\xDC00" u"a")},
        {936, "\xD6\xD0?", u"\u4E2D\u0E01"},  // Thai is not in GBK
        {936, "?", u"\U0001F600"},            // one character, one "?"
        {936, "?a", u"\xD800" u"a"},
        {936, "a?", u"a\xDC00"},
        {932, "?\x82\xA0", u"\u0E01\u3042"},
        {1252, "?\xE9", u"\u4E2D\u00E9"},
        {1252, "x?", u"x\xD83D"},
    };
    for (const OneWay& c : cases) {
        ASSERT_TRUE(vevore::SelectCodePage(c.codepage));
        EXPECT_EQ(platform::Utf16ToAnsi(c.utf16), c.ansi) << c.codepage << " " << c.ansi;
    }
}

// Long text crosses the converter's internal chunks.
TEST_F(PlatformConversion, LongTextConvertsWhole) {
    ASSERT_TRUE(vevore::SelectCodePage(936));
    std::string ansi;
    std::u16string utf16;
    // Each round adds 4 bytes and 3 units, for 80000 bytes and 60000 units in all. The FF is
    // malformed and becomes "?" in the expected text.
    for (int i = 0; i < 20000; ++i) {
        ansi += "\xD6\xD0" "a\xFF";
        utf16 += u"\u4E2Da?";
    }
    EXPECT_EQ(platform::AnsiToUtf16(ansi), utf16);
    std::string back = ansi;
    // The way back cannot restore FF, since the UTF-16 text holds a real "?" there. The position
    // needs no step forward: the byte just overwritten no longer matches, so find moves on by
    // itself.
    for (std::size_t at = 0; (at = back.find('\xFF', at)) != std::string::npos;) back[at] = '?';
    EXPECT_EQ(platform::Utf16ToAnsi(utf16), back);
}

// --- Time and debug output -------------------------------------------------------

TEST(PlatformSystem, LocalTimeMatchesTheClock) {
    // The two clock readings enclose the call, so the result must fall between them however slowly
    // the test runs.
    const std::time_t before = std::time(nullptr);
    const platform::LocalTime now = platform::GetLocalTime();
    const std::time_t after = std::time(nullptr);
    struct tm fields {};
    // struct tm counts years from 1900 and months from 0, while LocalTime holds the calendar
    // numbers: January 2024 becomes 124 and 0.
    fields.tm_year = now.year - 1900;
    fields.tm_mon = now.month - 1;
    fields.tm_mday = now.day;
    fields.tm_hour = now.hour;
    fields.tm_min = now.minute;
    fields.tm_sec = now.second;
    // -1 lets mktime work out whether daylight saving time applies, as LocalTime is not asked for
    // it.
    fields.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&fields);
    // One second of slack on each side allows for clock sources that do not change seconds at the
    // same instant.
    EXPECT_GE(seconds, before - 1);
    EXPECT_LE(seconds, after + 1);
    EXPECT_GE(now.milliseconds, 0);
    EXPECT_LE(now.milliseconds, 999);
    EXPECT_EQ(platform::PathSeparator(), '/');
}

TEST(PlatformSystem, DebugOutputIsSilentWithoutADebugger) {
    ::testing::internal::CaptureStderr();
    // The silence is expected only while the test process itself is not being traced.
    platform::DefaultDebugOutput("nobody listens\n");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// A child traced by its parent counts as debugged: its text reaches
// standard error (here a pipe the parent reads).
TEST(PlatformSystem, DebugOutputReachesStandardErrorUnderADebugger) {
    int pipeEnds[2];
    ASSERT_EQ(::pipe(pipeEnds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::dup2(pipeEnds[1], 2);
        // Makes the parent the tracer of this child. Some systems forbid it, so exit code 2 is
        // kept for that case and later turns into a skip, not a failure.
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0) ::_exit(2);
        platform::DefaultDebugOutput("hello debugger");
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    // The loop ends when read returns 0, which needs every write end closed; that is why the
    // parent gives up its own copy first. Reading before waitpid also means the child cannot get
    // stuck on a full pipe while the parent waits for it.
    std::string received;
    char buffer[64];
    ssize_t got;
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) received.append(buffer, got);
    ::close(pipeEnds[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Decided before the text is compared, because a child that could not be traced has written
    // nothing.
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "tracing is not allowed here";
    EXPECT_EQ(received, "hello debugger");
}

}  // namespace
