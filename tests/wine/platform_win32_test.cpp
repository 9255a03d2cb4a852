// The Windows platform layer: the kernel's files, the crash-safe replace and
// the code page converters, with the results the Linux layer gives.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "base/codepage.h"
#include "platform/platform.h"
#include "platform/win32/in_place.h"
#include "platform/win32/in_place_lock.h"

namespace platform = vevore::platform;

namespace {

// A fresh folder under the temporary folder, removed with what it holds.
class Win32Files : public testing::Test {
protected:
    // The process id in the name keeps test processes that run at the same time apart. Tests
    // within one process share the name, so a folder that already exists is accepted. GetTempPathA
    // ends its result with a backslash, which is why none is added before the folder's name.
    void SetUp() override {
        char base[MAX_PATH];
        ASSERT_GT(GetTempPathA(MAX_PATH, base), 0u);
        folder_ = std::string(base) + "vevore-win32-" + std::to_string(GetCurrentProcessId());
        ASSERT_TRUE(CreateDirectoryA(folder_.c_str(), nullptr) ||
                    GetLastError() == ERROR_ALREADY_EXISTS);
    }
    // RemoveDirectoryA takes only an empty folder, so the files go first. DeleteFileA refuses a
    // read-only file and a subfolder, so a test that makes either must undo it before it ends.
    void TearDown() override {
        for (const std::string& name : Names()) DeleteFileA((folder_ + "\\" + name).c_str());
        RemoveDirectoryA(folder_.c_str());
    }

    std::string Path(const char* name) const { return folder_ + "\\" + name; }

    // Lists what the folder holds, hidden files and subfolders included, so that a temporary file
    // left behind shows up. The order is the file system's: compare whole lists only where one
    // name is expected. A failed search also gives an empty list.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        WIN32_FIND_DATAA found;
        HANDLE search = FindFirstFileA((folder_ + "\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            const std::string name = found.cFileName;
            if (name != "." && name != "..") names.push_back(name);
        } while (FindNextFileA(search, &found));
        FindClose(search);
        return names;
    }

    // One whole replacement: open, write, then commit. Once the open succeeds, exactly one of
    // AbortReplace and CommitReplace ends the handle; a failed commit is not followed by an abort.
    // False does not tell which of the three steps failed.
    bool Replace(const char* name, const std::string& content) const {
        platform::FileHandle file = platform::OpenReplace(Path(name).c_str());
        if (!platform::IsValid(file)) return false;
        if (!platform::WriteBytes(file, content.data(), static_cast<std::uint32_t>(content.size()))) {
            platform::AbortReplace(file);
            return false;
        }
        return platform::CommitReplace(file);
    }

    // Asks for the attributes only and shares everything, so that it does not get in the way of
    // other handles. A failure is recorded without stopping the test, and the caller then gets the
    // zeroed structure.
    BY_HANDLE_FILE_INFORMATION InformationOf(const char* name) const {
        BY_HANDLE_FILE_INFORMATION info{};
        HANDLE file = CreateFileA(Path(name).c_str(), FILE_READ_ATTRIBUTES,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE) << name;
        EXPECT_TRUE(GetFileInformationByHandle(file, &info)) << name;
        CloseHandle(file);
        return info;
    }

    // The marker keeps a failed read apart from an empty file, which gives "".
    std::string Read(const char* name) const {
        std::string bytes;
        return platform::ReadWholeFile(Path(name).c_str(), &bytes) ? bytes : "<unreadable>";
    }

    std::string folder_;
};

TEST_F(Win32Files, ReplaceCreatesAndReplacesLeavingOnlyTheTarget) {
    ASSERT_TRUE(Replace("a.xml", "first"));
    EXPECT_EQ(Read("a.xml"), "first");
    // Larger than the write block, in pieces, over an existing file.
    std::string big(200000, 'x');
    // One byte that differs, so that content and not just length is compared: it is byte 456 of
    // the piece that starts at 123000, and a piece lost or repeated before it would shift it.
    big[123456] = 'y';
    platform::FileHandle file = platform::OpenReplace(Path("a.xml").c_str());
    ASSERT_TRUE(platform::IsValid(file));
    // The size must stay a multiple of 1000, as every write takes 1000 bytes: 200 writes here, the
    // last from 199000 up to the end.
    for (std::size_t at = 0; at < big.size(); at += 1000) {
        ASSERT_TRUE(platform::WriteBytes(file, big.data() + at, 1000));
    }
    ASSERT_TRUE(platform::CommitReplace(file));
    EXPECT_EQ(Read("a.xml"), big);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.xml"});
}

TEST_F(Win32Files, AbortAndFailedCommitKeepTheOldFile) {
    ASSERT_TRUE(Replace("keep.xml", "old"));
    platform::FileHandle file = platform::OpenReplace(Path("keep.xml").c_str());
    ASSERT_TRUE(platform::IsValid(file));
    ASSERT_TRUE(platform::WriteBytes(file, "new", 3));
    platform::AbortReplace(file);
    EXPECT_EQ(Read("keep.xml"), "old");

    // A reader that holds the file without delete sharing stops the move.
    HANDLE reader = CreateFileA(Path("keep.xml").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    // Replace gives false whether the open or the commit is what fails; the checks below hold for
    // both.
    EXPECT_FALSE(Replace("keep.xml", "new"));
    CloseHandle(reader);
    EXPECT_EQ(Read("keep.xml"), "old");
    // Covers the abort and the failed replacement together: neither may leave a temporary file.
    EXPECT_EQ(Names(), std::vector<std::string>{"keep.xml"});
}

// A folder or a read-only file is refused before anything is written, and
// stays as it was.
TEST_F(Win32Files, ReplaceRefusesFoldersAndReadOnlyFiles) {
    ASSERT_TRUE(CreateDirectoryA(Path("sub").c_str(), nullptr));
    EXPECT_FALSE(platform::IsValid(platform::OpenReplace(Path("sub").c_str())));
    // Succeeds only if the folder is still there and empty, so it also shows that the refused open
    // put nothing into it.
    EXPECT_TRUE(RemoveDirectoryA(Path("sub").c_str()));

    ASSERT_TRUE(Replace("locked.xml", "old"));
    ASSERT_TRUE(SetFileAttributesA(Path("locked.xml").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(platform::IsValid(platform::OpenReplace(Path("locked.xml").c_str())));
    EXPECT_EQ(Read("locked.xml"), "old");
    EXPECT_EQ(Names(), std::vector<std::string>{"locked.xml"}) << "no temporary file";
    // Without this TearDown could not delete the file, and the folder would stay behind for the
    // next test.
    SetFileAttributesA(Path("locked.xml").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Another name of the file must see the new content, which a replacement
// would give to this name alone: such a file is written in place.
TEST_F(Win32Files, HardLinksShareTheNewContent) {
    // The old text is the longer one so that a missing cut would show: "new" written over its
    // start without shortening the file would read "new content, longer than the new".
    ASSERT_TRUE(Replace("a.xml", "old content, longer than the new"));
    ASSERT_TRUE(CreateHardLinkA(Path("hard.xml").c_str(), Path("a.xml").c_str(), nullptr));
    ASSERT_TRUE(Replace("a.xml", "new"));
    EXPECT_EQ(Read("a.xml"), "new");
    EXPECT_EQ(Read("hard.xml"), "new");
    const BY_HANDLE_FILE_INFORMATION a = InformationOf("a.xml");
    const BY_HANDLE_FILE_INFORMATION hard = InformationOf("hard.xml");
    // Two links and one file index show that both names still lead to the same file. A new file
    // moved over a.xml would have a link count of 1 and an index of its own.
    EXPECT_EQ(a.nNumberOfLinks, 2u);
    EXPECT_EQ(a.nFileIndexLow, hard.nFileIndexLow);
    EXPECT_EQ(a.nFileIndexHigh, hard.nFileIndexHigh);
    EXPECT_EQ(Names().size(), 2u) << "no temporary file";

    // Until the commit the file keeps its old content.
    platform::FileHandle file = platform::OpenReplace(Path("a.xml").c_str());
    ASSERT_TRUE(platform::IsValid(file));
    ASSERT_TRUE(platform::WriteBytes(file, "newer", 5));
    // Read through the other name while the replacement is still open: the five bytes handed over
    // must not have reached the shared file yet.
    EXPECT_EQ(Read("hard.xml"), "new");
    platform::AbortReplace(file);
    EXPECT_EQ(Read("hard.xml"), "new");
}

// Reads and in-place saves of one file take turns: a read waits for the
// save that is writing the file (its writer's turn is held here, as another
// process's save would hold it), and gives up after the wait; an overwrite
// waits for the reads, and fails, keeping the file, when they do not end.
TEST_F(Win32Files, ReadsAndInPlaceSavesTakeTurns) {
    namespace win32 = vevore::platform::win32;
    ASSERT_TRUE(Replace("a.xml", "old content"));
    ASSERT_TRUE(CreateHardLinkA(Path("hard.xml").c_str(), Path("a.xml").c_str(), nullptr));
    HANDLE saving = win32::OpenInPlace(Path("a.xml"));
    ASSERT_NE(saving, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(win32::TakeWriteTurn(saving));
    EXPECT_FALSE(platform::IsValid(platform::OpenExisting(Path("a.xml").c_str())));
    std::thread save([&] {
        Sleep(300);
        DWORD written = 0;
        EXPECT_TRUE(WriteFile(saving, "new content", 11, &written, nullptr));
        win32::EndWriteTurn(saving);
        CloseHandle(saving);
    });
    EXPECT_EQ(Read("hard.xml"), "new content");
    save.join();

    platform::FileHandle reading = platform::OpenExisting(Path("a.xml").c_str());
    ASSERT_TRUE(platform::IsValid(reading));
    saving = win32::OpenInPlace(Path("a.xml"));
    ASSERT_NE(saving, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(win32::Overwrite(saving, "never", 5, true));
    EXPECT_EQ(Read("hard.xml"), "new content");
    std::thread read([&] {
        Sleep(300);
        platform::CloseFile(reading);
    });
    EXPECT_TRUE(win32::Overwrite(saving, "newer", 5, true));
    read.join();
    CloseHandle(saving);
    EXPECT_EQ(Read("hard.xml"), "newer");
}

TEST_F(Win32Files, ReplaceKeepsTheFileAttributes) {
    ASSERT_TRUE(Replace("a.xml", "old"));
    const DWORD shown = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesA(Path("a.xml").c_str(), shown));
    ASSERT_TRUE(Replace("a.xml", "new"));
    EXPECT_EQ(Read("a.xml"), "new");
    const DWORD attributes = GetFileAttributesA(Path("a.xml").c_str());
    // The mask also holds the system and read-only bits, so the replacement may neither lose the
    // two set above nor gain these. Other bits, which the file system may set by itself, are left
    // out.
    EXPECT_EQ(attributes & (shown | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_READONLY), shown);
    EXPECT_EQ(Names(), std::vector<std::string>{"a.xml"});
    SetFileAttributesA(Path("a.xml").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32Files, MissingFilesAndFoldersFailCleanly) {
    EXPECT_FALSE(platform::IsValid(platform::OpenExisting(Path("none").c_str())));
    EXPECT_FALSE(platform::IsValid(platform::OpenExisting(nullptr)));
    EXPECT_FALSE(platform::IsValid(platform::OpenReplace(Path("no-folder\\x.xml").c_str())));
    EXPECT_FALSE(platform::RemoveFile(Path("none").c_str()));
    std::string bytes = "kept";
    EXPECT_FALSE(platform::ReadWholeFile(Path("none").c_str(), &bytes));
    EXPECT_EQ(bytes, "kept");

    ASSERT_TRUE(Replace("size.bin", std::string(5000, '\0')));
    std::uint64_t size = 0;
    platform::FileHandle file = platform::OpenExisting(Path("size.bin").c_str(), &size);
    EXPECT_EQ(size, 5000u);
    EXPECT_TRUE(platform::CloseFile(file));
    EXPECT_TRUE(platform::RemoveFile(Path("size.bin").c_str()));
    EXPECT_TRUE(Names().empty());
}

class Win32Conversion : public testing::Test {
protected:
    // The selected code page outlasts a test, so UTF-8 is selected again, whatever the last case
    // used.
    void TearDown() override { vevore::SelectCodePage(65001); }
};

// One row serves either direction: the test decides which text is the input and which the expected
// result.
struct Case {
    unsigned int codepage;
    std::string ansi;
    std::u16string utf16;
};

// What the kernel's converters would do on their own differs here: U+FFFD
// or the code page's own default for bad input, look-alike letters for
// unmappable ones.
TEST_F(Win32Conversion, BadAndUnmappableTextBecomesQuestionMarks) {
    // Bad UTF-8 gives one question mark for each byte that cannot be used: C3 fails but the "("
    // after it survives, and the three bytes of an encoded surrogate give three. Literals such as
    // "\xFF" "a" are split because a hex escape would otherwise take the "a" as another digit.
    const std::vector<Case> toUtf16 = {
        {65001, "a\xC3(", u"a?("},
        {65001, "\xED\xA0\x80x", u"???x"},
        {65001, "\xEF\xBF\xBD", u"\uFFFD"},   // a real U+FFFD stays
        {932, "a\x82", u"a?"},
        {932, "\x81 b", u"? b"},             // no pair: the space stays
        {1252, "\x81\x9D", u"??"},           // undefined, not C1 controls
        {936, "\xFF" "a", u"?a"},
        {936, "\xD6\xD0" "a", u"\u4E2D" u"a"},
    };
    for (const Case& c : toUtf16) {
        ASSERT_TRUE(vevore::SelectCodePage(c.codepage));
        EXPECT_EQ(platform::AnsiToUtf16(c.ansi), c.utf16) << c.codepage << " " << c.ansi;
    }
    // Here the count goes by character, not by code unit: U+1F600 is two units in UTF-16 but
    // becomes a single question mark in 936, while a lone surrogate half becomes one of its own.
    const std::vector<Case> toAnsi = {
        {65001, "?x", u"\xD800x"},
        {65001, "\xF0\x9F\x98\x80", u"\U0001F600"},
        {936, "?", u"\U0001F600"},
        {936, "\xD6\xD0?", u"\u4E2D\u0E01"},
        {1252, "?", u"\u0100"},               // no best fit to "A"
        {1252, "?", u"\u0081"},
        {1252, "\x80\xE9", u"\u20AC\u00E9"},
        {932, "x?", u"x\xDC00"},
    };
    for (const Case& c : toAnsi) {
        ASSERT_TRUE(vevore::SelectCodePage(c.codepage));
        EXPECT_EQ(platform::Utf16ToAnsi(c.utf16), c.ansi) << c.codepage << " " << c.ansi;
    }
}

TEST(Win32System, TimeSeparatorAndDebugOutput) {
    // Only the year is compared with the kernel's own reading, since finer fields can move on
    // between the two calls; the month and the milliseconds are checked for their range.
    SYSTEMTIME before;
    ::GetLocalTime(&before);
    const platform::LocalTime now = platform::GetLocalTime();
    EXPECT_EQ(now.year, before.wYear);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
    EXPECT_LE(now.milliseconds, 999);
    EXPECT_EQ(platform::PathSeparator(), '\\');
    platform::DefaultDebugOutput(nullptr);   // nothing to send, nothing breaks
}

}  // namespace
