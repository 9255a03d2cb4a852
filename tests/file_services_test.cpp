// The file services of the public interface (vevore/file_read.h,
// vevore/file_replace.h) as a host calls them: the read that the loads make,
// and the replace that the saves make, on both builds.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include <vevore/vevore.h>

#include "tests/scratch_files.h"

namespace {

using vevore::FileReadStatus;
using vevore_test::ReadFileBytes;
using vevore_test::ScratchFolder;
using vevore_test::WriteFileBytes;

TEST(ReadFileStart, ReadsTheStartOrTheWholeFile) {
    ScratchFolder scratch;
    const std::string path = scratch.File("some.ini");
    WriteFileBytes(path, "[S]\r\nk=v\r\n");
    struct Case {
        std::size_t most;
        const char* bytes;
        bool whole;
    };
    // The file holds 10 bytes, so the limits fall above, on, just below and far below its size. A
    // limit of exactly 10 still counts as whole; 9 loses only the final \n and must clear the
    // flag.
    for (const Case& c : {Case{100, "[S]\r\nk=v\r\n", true}, Case{10, "[S]\r\nk=v\r\n", true},
                          Case{9, "[S]\r\nk=v\r", false}, Case{0, "", false}}) {
        const vevore::FileRead read = vevore::ReadFileStart(path, c.most);
        EXPECT_EQ(read.status, FileReadStatus::kRead) << c.most;
        EXPECT_EQ(read.bytes, c.bytes) << c.most;
        EXPECT_EQ(read.whole, c.whole) << c.most;
    }
    // An empty file is whole even at limit 0, whereas limit 0 on the 10-byte file above is not:
    // the flag depends on whether bytes remain, not on whether some were read.
    WriteFileBytes(path, "");
    const vevore::FileRead empty = vevore::ReadFileStart(path, 0);
    EXPECT_EQ(empty.status, FileReadStatus::kRead);
    EXPECT_TRUE(empty.whole);
}

TEST(ReadFileStart, TellsWhyItReadsNothing) {
    ScratchFolder scratch;
    EXPECT_EQ(vevore::ReadFileStart(scratch.File("missing.ini"), 10).status,
              FileReadStatus::kMissing);
    // A missing parent folder gives the same status as a missing file.
    EXPECT_EQ(vevore::ReadFileStart(scratch.File("no folder/missing.ini"), 10).status,
              FileReadStatus::kMissing);
    // A folder exists but has no bytes to read, so it counts as a failure with an error set, not
    // as missing.
    const vevore::FileRead folder = vevore::ReadFileStart(scratch.Path().string(), 10);
    EXPECT_EQ(folder.status, FileReadStatus::kFailed);
    EXPECT_TRUE(folder.error);
    // The name up to the zero byte names a file that exists.
    WriteFileBytes(scratch.File("a"), "x");
    EXPECT_EQ(vevore::ReadFileStart(scratch.File("a") + std::string(1, '\0') + "b", 10).status,
              FileReadStatus::kFailed);
}

TEST(ReplaceFileContent, WritesThePiecesInOrder) {
    ScratchFolder scratch;
    const std::string path = scratch.File("edited.ini");
    const std::string old = "; keep\n[S]\nk=old\n";
    WriteFileBytes(path, old);
    const std::string_view bytes = old;
    // The pieces are views into old, the copy in memory. "; keep\n[S]\nk=" takes bytes 0 to 12 and
    // "old" 13 to 15, so the tail resumes at 16 with the newline.
    EXPECT_TRUE(vevore::ReplaceFileContent(path, {bytes.substr(0, 13), "new", bytes.substr(16)}));
    EXPECT_EQ(ReadFileBytes(path), "; keep\n[S]\nk=new\n");
    // A new file, and an empty content.
    EXPECT_TRUE(vevore::ReplaceFileContent(scratch.File("new.ini"), {"[T]\n", "j=1\n"}));
    EXPECT_EQ(ReadFileBytes(scratch.File("new.ini")), "[T]\nj=1\n");
    // No pieces at all still succeeds and empties the 17-byte file.
    EXPECT_TRUE(vevore::ReplaceFileContent(path, {}));
    EXPECT_EQ(ReadFileBytes(path), "");
}

TEST(ReplaceFileContent, RefusesWhatItCannotReplaceAndLeavesItAsItWas) {
    ScratchFolder scratch;
    const std::string path = scratch.File("a");
    WriteFileBytes(path, "old");
    EXPECT_FALSE(vevore::ReplaceFileContent(scratch.Path().string(), {"x"}));  // a folder
    EXPECT_FALSE(vevore::ReplaceFileContent(scratch.File("no folder/new.ini"), {"x"}));
    // Cut at the zero byte, this path would name the existing file a, and the content check below
    // would find "x".
    EXPECT_FALSE(vevore::ReplaceFileContent(path + std::string(1, '\0') + "b", {"x"}));
    EXPECT_EQ(ReadFileBytes(path), "old");
    // Nothing follows the zero byte here, yet the path must not resolve to a.
    EXPECT_EQ(vevore::ResolveSaveTarget(path + std::string(1, '\0')).kind,
              vevore::SaveTargetKind::kUnresolved);
    // Without the zero byte the same path resolves, and to itself.
    const vevore::SaveTarget target = vevore::ResolveSaveTarget(path);
    EXPECT_EQ(target.kind, vevore::SaveTargetKind::kFound);
    EXPECT_EQ(target.path, path);
}

}  // namespace
