// The tool's lock of a file for one edit (tools/file_lock.h). Other
// programs that rename files at the worst moment are played by the tests
// themselves: this program is linked with --wrap for flock, rename and
// unlink, so a test can run another program's step right after the lock is
// taken, or right before the lock moves or removes its file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "tests/other_user.h"
#include "tests/scratch_files.h"
#include "file_lock.h"
#include "tool_error.h"

extern "C" int __real_flock(int fd, int operation);
extern "C" int __real_rename(const char* from, const char* to);
extern "C" int __real_unlink(const char* path);

namespace {

namespace fs = std::filesystem;
using vevore_test::ReadFileBytes;
using vevore_test::ScratchFolder;
using vevore_test::WriteFileBytes;
using vevore_tool::FileLock;
using vevore_tool::IfLockedFileMissing;

// Another program's step, run once: right after the lock's first exclusive
// flock succeeds, or right before the lock renames or unlinks the name.
std::function<void()> g_afterLocking;
std::string g_watchedName;
std::function<void()> g_beforeMovingName;

void RunOnce(std::function<void()>* step) {
    if (!*step) return;
    std::function<void()> run = std::move(*step);
    *step = nullptr;
    run();
}

void BeforeTouching(const char* path) {
    if (!g_watchedName.empty() && g_watchedName == path) RunOnce(&g_beforeMovingName);
}

// Another program saving the file the crash-safe way: a new file renamed
// over the name.
void SaveOver(const std::string& path, const std::string& content) {
    const std::string fresh = path + ".other-program";
    WriteFileBytes(fresh, content);
    ASSERT_EQ(__real_rename(fresh.c_str(), path.c_str()), 0);
}

// A deployment switching a link, as ln -sfn does: a new link renamed over it.
void SwitchLink(const std::string& link, const std::string& target) {
    const std::string fresh = link + ".new-link";
    ASSERT_EQ(::symlink(target.c_str(), fresh.c_str()), 0);
    ASSERT_EQ(__real_rename(fresh.c_str(), link.c_str()), 0);
}

// Whether another open file holds an exclusive flock of path.
bool LockedByAnother(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool locked = __real_flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return locked;
}

class ToolFileLock : public ::testing::Test {
protected:
    void TearDown() override {
        g_afterLocking = nullptr;
        g_beforeMovingName = nullptr;
        g_watchedName.clear();
    }
    ScratchFolder scratch_;
};

// Between the lock and the read, a link the user named may be switched to
// another file; the lock must end up on what the name leads to.
TEST_F(ToolFileLock, FollowsALinkSwitchedWhileLocking) {
    const std::string link = scratch_.File("current.xml");
    WriteFileBytes(scratch_.File("v1.xml"), "one");
    WriteFileBytes(scratch_.File("v2.xml"), "two");
    ASSERT_EQ(::symlink("v1.xml", link.c_str()), 0);
    g_afterLocking = [&] { SwitchLink(link, "v2.xml"); };

    FileLock lock(link, 0, IfLockedFileMissing::kSkip);

    EXPECT_TRUE(LockedByAnother(scratch_.File("v2.xml")));
    EXPECT_FALSE(LockedByAnother(scratch_.File("v1.xml")));
}

// A missing file is created empty to be locked; a command that fails
// removes it again, but never a file another program put at the name.
struct CreatedCase {
    const char* what;
    bool savedWhileLocked;    // another program saves while the lock is held
    bool savedWhileRemoving;  // ... at the very moment the lock removes its file
};

void PrintTo(const CreatedCase& c, std::ostream* out) { *out << c.what; }

class CreatedFile : public ToolFileLock, public ::testing::WithParamInterface<CreatedCase> {};

TEST_P(CreatedFile, IsRemovedOnlyWhileItIsTheLocksOwn) {
    const CreatedCase& c = GetParam();
    const std::string path = scratch_.File("new.xml");
    {
        FileLock lock(path, 0, IfLockedFileMissing::kCreate);
        ASSERT_TRUE(fs::exists(path)) << c.what;
        EXPECT_TRUE(LockedByAnother(path)) << c.what;
        if (c.savedWhileLocked) SaveOver(path, "theirs");
        if (c.savedWhileRemoving) {
            g_watchedName = path;
            g_beforeMovingName = [&] { SaveOver(path, "theirs"); };
        }
    }
    const bool theirs = c.savedWhileLocked || c.savedWhileRemoving;
    EXPECT_EQ(fs::exists(path), theirs) << c.what;
    if (theirs) {
        EXPECT_EQ(ReadFileBytes(path), "theirs") << c.what;
    }
    // Nothing else is left in the folder.
    std::size_t names = 0;
    for (const auto& entry : fs::directory_iterator(scratch_.Path())) {
        (void)entry;
        ++names;
    }
    EXPECT_EQ(names, theirs ? 1u : 0u) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CreatedFile,
    ::testing::Values(CreatedCase{"nobody else", false, false},
                      CreatedCase{"saved over while locked", true, false},
                      CreatedCase{"saved over while being removed", false, true}),
    [](const ::testing::TestParamInfo<CreatedCase>& info) {
        return std::to_string(info.index);
    });

// The lock follows only the links a save follows: not another user's link
// in a sticky folder, and it creates no file such a link names.
TEST_F(ToolFileLock, RefusesALinkAnotherUserPlantedInAStickyFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to plant other users' links";
    constexpr uid_t kSaver = 1000, kOtherUser = 1001;
    constexpr gid_t kGroup = 100;
    ASSERT_EQ(::chmod(scratch_.Path().c_str(), 01777), 0);
    const std::string home = scratch_.File("home");
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(::chown(home.c_str(), kSaver, kGroup), 0);
    WriteFileBytes(home + "/saved.xml", "old");
    ASSERT_EQ(::chown((home + "/saved.xml").c_str(), kSaver, kGroup), 0);
    struct Planted {
        const char* link;
        const char* target;
        uid_t owner;
        int locked;  // 0 locked, 3 refused (the tool's file error)
    };
    const Planted cases[] = {
        {"planted.xml", "home/saved.xml", kOtherUser, 3},
        {"dangling.xml", "home/created.xml", kOtherUser, 3},
        {"own.xml", "home/saved.xml", kSaver, 0},
    };
    for (const Planted& c : cases) {
        const std::string link = scratch_.File(c.link);
        ASSERT_EQ(::symlink(c.target, link.c_str()), 0);
        ASSERT_EQ(::lchown(link.c_str(), c.owner, kGroup), 0);
        const int result = vevore_test::RunAsUser(kSaver, kGroup, {}, [&] {
            try {
                FileLock lock(link, 0, IfLockedFileMissing::kCreate);
                return LockedByAnother(home + "/saved.xml") ? 0 : 1;
            } catch (const vevore_tool::ToolError& error) {
                return static_cast<int>(error.code());
            }
        });
        EXPECT_EQ(result, c.locked) << c.link;
        EXPECT_FALSE(fs::exists(home + "/created.xml")) << c.link;
        EXPECT_EQ(ReadFileBytes(home + "/saved.xml"), "old") << c.link;
    }
}

}  // namespace

extern "C" int __wrap_flock(int fd, int operation) {
    const int result = __real_flock(fd, operation);
    if (result == 0 && (operation & LOCK_EX) != 0) RunOnce(&g_afterLocking);
    return result;
}

extern "C" int __wrap_rename(const char* from, const char* to) {
    BeforeTouching(from);
    return __real_rename(from, to);
}

extern "C" int __wrap_unlink(const char* path) {
    BeforeTouching(path);
    return __real_unlink(path);
}
