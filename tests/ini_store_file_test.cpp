// Storing an INI file read in pieces must give exactly what storing its
// bytes whole gives: random texts of the bytes that matter to the reader,
// read through buffers small enough that pieces are cut, carried and grown
// at every kind of place (inside a CR LF, before blanks, "[" lines that
// start no header, sections longer than the buffer), in the code pages that
// read in pieces and in those that do not.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "platform/platform.h"
#include "formats/ini_store.h"
#include "tests/code_page_scope.h"
#include "tests/ini_test_util.h"

namespace {

namespace platform = vevore::platform;

std::string RandomText(std::mt19937& random) {
    static const char* const kPieces[] = {"[", "]", "=", ";", " ", "\t", "\r", "\n", "\r\n", "a",
                                          "B", "k", "\0", "\x1a", "\x83", "\xC3\xA4", "[S]\n",
                                          "[s]\r\n", "\n[T] x\n", "  [U]\n", "\n[ ]\n", "k=v\n"};
    std::string text;
    const int length = std::uniform_int_distribution<int>(0, 400)(random);
    for (int i = 0; i < length; ++i) {
        const char* piece = kPieces[random() % (sizeof kPieces / sizeof *kPieces)];
        text += piece[0] == '\0' ? std::string(1, '\0') : std::string(piece);
    }
    return text;
}

// What StoreIniFile stores from a file holding text, read pieceBytes at a time.
std::string StoredFromFile(const std::string& path, const std::string& text, std::size_t pieceBytes) {
    ini_test::WriteFileBytes(path, text);
    CXmlProfile profile;
    std::uint64_t size = 0;
    const platform::FileHandle file = platform::OpenExisting(path.c_str(), &size);
    EXPECT_TRUE(platform::IsValid(file));
    EXPECT_EQ(size, text.size());
    std::size_t bytesRead = 0;
    EXPECT_TRUE(vevore::StoreIniFile(profile, file, size, &bytesRead, pieceBytes));
    platform::CloseFile(file);
    EXPECT_EQ(bytesRead, text.size());
    return ini_test::Dump(profile);
}

std::string StoredWhole(const std::string& text) {
    CXmlProfile profile;
    vevore::StoreIniText(profile, text);
    return ini_test::Dump(profile);
}

TEST(IniStoreFile, PiecesStoreWhatTheWholeTextStores) {
    ini_test::TempDir folder;
    const std::string path = folder.File("pieces.ini");
    std::mt19937 random(31);
    for (unsigned codepage : {1252u, 65001u, 936u}) {
        vevore_test::CodePageScope scope(codepage);
        ASSERT_TRUE(scope.Selected());
        for (int round = 0; round < 300; ++round) {
            std::string text = RandomText(random);
            if (round % 10 == 0) text = "\xEF\xBB\xBF" + text;  // marked: read whole
            const std::size_t pieceBytes = std::size_t{16} << (round % 4);
            ASSERT_EQ(StoredFromFile(path, text, pieceBytes), StoredWhole(text))
                << "code page " << codepage << " round " << round;
        }
    }
}

// Large sections, many sections and one past the first buffer's size:
// the index estimates and the buffer growth change nothing.
TEST(IniStoreFile, LargeFilesStoreWhatTheWholeTextStores) {
    ini_test::TempDir folder;
    const std::string path = folder.File("large.ini");
    std::string text;
    for (int s = 0; s < 30; ++s) {
        text += "[Section" + std::to_string(s % 20) + "]\r\n";
        const int keys = s == 7 ? 9000 : 200;
        for (int k = 0; k < keys; ++k) {
            text += "key" + std::to_string(k % 5000) + "=value " + std::to_string(s * k) + "\r\n";
        }
    }
    ASSERT_GT(text.size(), 2 * vevore::kIniPieceBytes);
    EXPECT_EQ(StoredFromFile(path, text, vevore::kIniPieceBytes), StoredWhole(text));
    EXPECT_EQ(StoredFromFile(path, text, 1000), StoredWhole(text));
}

}  // namespace
