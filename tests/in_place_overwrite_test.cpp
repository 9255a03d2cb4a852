// The order of an in-place overwrite, with a failure injected at every step
// in turn: whichever step fails, and however much of a write went out
// before it failed, the file ends with its old content at its old length,
// and the overwrite reports it; without a failure it holds the new content.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/in_place_overwrite.h"

namespace {

using vevore::platform::InPlaceFile;
using vevore::platform::OverwriteKeepingOld;

// A file in memory whose step number failAt fails once: a write gets half
// of its bytes out first, as a short write before a full disk does.
class FlakyFile final : public InPlaceFile {
public:
    FlakyFile(std::string content, int failAt) : content_(std::move(content)), failAt_(failAt) {}

    bool Reserve(std::uint64_t) override { return !Fails(); }
    bool WriteAt(std::uint64_t offset, const char* data, std::size_t count) override {
        if (count == 0) return true;
        const bool fails = Fails();
        const std::size_t written = fails ? count / 2 : count;
        if (content_.size() < offset + written) content_.resize(offset + written, '\0');
        content_.replace(offset, written, data, written);
        return !fails;
    }
    bool SetLength(std::uint64_t size) override {
        if (Fails()) return false;
        content_.resize(size, '\0');
        return true;
    }
    bool Sync() override {
        if (Fails()) return false;
        ++syncs_;
        return true;
    }

    const std::string& content() const { return content_; }
    bool failed() const { return step_ > failAt_; }
    int syncs() const { return syncs_; }

private:
    bool Fails() { return step_++ == failAt_; }

    std::string content_;
    int failAt_;
    int step_ = 0;
    int syncs_ = 0;
};

struct Sizes {
    const char* what;
    std::string old, content;
};

TEST(InPlaceOverwrite, AFailureAtAnyStepLeavesTheOldContent) {
    const std::vector<Sizes> cases = {
        {"longer", "old content", "the new content, longer than the old"},
        {"shorter", "the old content, longer than the new", "new content"},
        {"same length", "old content", "new content"},
        {"from empty", "", "new content"},
        {"to empty", "old content", ""},
    };
    for (const Sizes& sizes : cases) {
        for (const bool durable : {true, false}) {
            SCOPED_TRACE(std::string(sizes.what) + (durable ? ", durable" : ""));
            for (int failAt = 0;; ++failAt) {
                SCOPED_TRACE("failing step " + std::to_string(failAt));
                FlakyFile file(sizes.old, failAt);
                const bool done = OverwriteKeepingOld(file, sizes.old, sizes.content, durable);
                if (!file.failed()) {
                    // The steps ran out before the failure: a whole overwrite.
                    EXPECT_TRUE(done);
                    EXPECT_EQ(file.content(), sizes.content);
                    EXPECT_EQ(file.syncs(), durable ? 1 : 0);
                    break;
                }
                EXPECT_FALSE(done);
                EXPECT_EQ(file.content(), sizes.old);
                ASSERT_LT(failAt, 20) << "the overwrite does not end";
            }
        }
    }
}

// A disk with room for 20 bytes that tells nobody about it up front (no
// reservation), and notes whether an old byte was overwritten.
class FullDisk final : public InPlaceFile {
public:
    explicit FullDisk(std::string content) : content_(std::move(content)) {}
    bool Reserve(std::uint64_t) override { return true; }
    bool WriteAt(std::uint64_t offset, const char* data, std::size_t count) override {
        if (offset < content_.size()) overwroteOld_ = true;
        const std::size_t room = kRoom > offset ? kRoom - offset : 0;
        const std::size_t written = count < room ? count : room;
        if (content_.size() < offset + written) content_.resize(offset + written);
        content_.replace(offset, written, data, written);
        return written == count;
    }
    bool SetLength(std::uint64_t size) override {
        content_.resize(size);
        return true;
    }
    bool Sync() override { return true; }

    bool overwroteOld() const { return overwroteOld_; }
    const std::string& content() const { return content_; }

private:
    static constexpr std::size_t kRoom = 20;
    std::string content_;
    bool overwroteOld_ = false;
};

// The part past the old end, written first, runs out of room before a
// single old byte changes.
TEST(InPlaceOverwrite, NoOldByteChangesBeforeTheRoomIsTaken) {
    FullDisk file("old content");
    EXPECT_FALSE(OverwriteKeepingOld(file, "old content", "new content, more than the room", true));
    EXPECT_FALSE(file.overwroteOld());
    EXPECT_EQ(file.content(), "old content");
}

}  // namespace
