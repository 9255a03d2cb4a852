// Writes of any size reach the platform in pieces its 32-bit count takes:
// checked with a writer that records the pieces and never reads the bytes,
// so no test needs gigabytes of memory.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/scratch_files.h"

namespace {

namespace platform = vevore::platform;

struct Piece {
    std::uintptr_t offset;  // from the start of the data
    std::uint32_t count;
};

// What the recording writer saw, and the call at which it fails (0: none).
std::vector<Piece> g_pieces;
std::uintptr_t g_start = 0;
std::size_t g_failingCall = 0;

bool RecordPiece(platform::FileHandle, const void* data, std::uint32_t count) {
    g_pieces.push_back({reinterpret_cast<std::uintptr_t>(data) - g_start, count});
    return g_pieces.size() != g_failingCall;
}

// The pieces that WriteInPieces hands to the recording writer; the data is
// only an address, never read.
std::vector<Piece> PiecesOf(std::size_t count, std::uint32_t maxPiece, bool* ok,
                            std::size_t failingCall = 0) {
    static const char origin[1] = {0};
    g_pieces.clear();
    g_start = reinterpret_cast<std::uintptr_t>(origin);
    g_failingCall = failingCall;
    *ok = platform::WriteInPieces(nullptr, origin, count, maxPiece, &RecordPiece);
    return g_pieces;
}

TEST(WriteInPieces, SplitsEveryCountExactlyIntoPiecesWithinTheLimit) {
    std::vector<std::size_t> counts = {0, 1, platform::kMaxWritePiece - 1, platform::kMaxWritePiece,
                                       platform::kMaxWritePiece + std::size_t{1},
                                       (std::size_t{1} << 31) + 5, std::size_t{0xFFFFFFFFu}};
    // Beyond 32 bits, where a narrowed count would write a few bytes only.
    if (sizeof(std::size_t) > 4) {
        counts.push_back(static_cast<std::size_t>((std::uint64_t{1} << 32) + 5));
        counts.push_back(static_cast<std::size_t>(std::uint64_t{5} << 32));
    }
    for (const std::size_t count : counts) {
        bool ok = false;
        const std::vector<Piece> pieces = PiecesOf(count, platform::kMaxWritePiece, &ok);
        EXPECT_TRUE(ok) << count;
        std::uint64_t sum = 0;
        for (const Piece& piece : pieces) {
            EXPECT_EQ(piece.offset, sum) << "pieces follow each other, for " << count;
            EXPECT_GT(piece.count, 0u) << count;
            EXPECT_LE(piece.count, platform::kMaxWritePiece) << count;
            sum += piece.count;
        }
        EXPECT_EQ(sum, count);
        const std::uint64_t limit = platform::kMaxWritePiece;
        EXPECT_EQ(pieces.size(), (std::uint64_t{count} + limit - 1) / limit)
            << "as few pieces as the limit allows, for " << count;
    }
}

TEST(WriteInPieces, StopsAtTheFirstFailedPiece) {
    bool ok = true;
    const std::vector<Piece> pieces = PiecesOf(10, 3, &ok, 2);
    EXPECT_FALSE(ok);
    ASSERT_EQ(pieces.size(), 2u) << "nothing is written after a failure";
    EXPECT_EQ(pieces[1].offset, 3u);
}

// Through the real platform: a piece that fails fails the commit, and the old
// file stays.
TEST(WriteInPieces, AFailedPieceKeepsTheOldFile) {
    vevore_test::ScratchFolder folder;
    const std::string path = folder.File("a.xml");
    vevore_test::WriteFileBytes(path, "old");
    platform::FileHandle file = platform::OpenReplace(path.c_str());
    ASSERT_TRUE(platform::IsValid(file));
    ASSERT_TRUE(platform::WriteAllBytes(file, "new", 3));
    EXPECT_FALSE(platform::WriteAllBytes(file, nullptr, 10));
    EXPECT_FALSE(platform::WriteAllBytes(file, "more", 4)) << "a failure sticks";
    EXPECT_FALSE(platform::CommitReplace(file));
    EXPECT_EQ(vevore_test::ReadFileBytes(path), "old");
}

}  // namespace
