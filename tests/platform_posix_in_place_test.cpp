// Saves that write a file in place (here: a file with a second hard link)
// against full disks, file size limits and readers in other processes: a
// failed save leaves the old file whole, and a load sees the old profile or
// the new one, never a mix.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <vevore/vevore.h>

#include "platform/platform.h"
#include "platform/posix/in_place_lock.h"
#include "tests/profile_contents.h"
#include "tests/scratch_files.h"

namespace {

using vevore_test::ReadFileBytes;
using vevore_test::ScratchFolder;

// A profile of keys sections of 100 keys; fill tells two apart in every
// value, and the value length in their sizes.
void Fill(CXmlProfile& profile, int keys, char fill, std::size_t valueLength) {
    const std::string value(valueLength, fill);
    for (int i = 0; i < keys; ++i) {
        const std::string section = "section" + std::to_string(i / 100);
        const std::string key = "key" + std::to_string(i);
        profile.WriteProfileStringA(section.c_str(), key.c_str(), value.c_str());
    }
}

struct Form {
    const char* name;
    bool ini;
};

void PrintTo(const Form& form, std::ostream* out) { *out << form.name; }

int SaveAs(CXmlProfile& profile, const std::string& path, const Form& form) {
    return form.ini ? profile.SaveIni(path.c_str(), CXmlProfile::ENCODING_ANSI)
                    : profile.Save(path.c_str(), CXmlProfile::ENCODING_ANSI);
}

int LoadAs(CXmlProfile& profile, const std::string& path, const Form& form) {
    return form.ini ? profile.LoadIni(path.c_str(), CXmlProfile::ENCODING_ANSI)
                    : profile.Load(path.c_str(), CXmlProfile::ENCODING_ANSI);
}

// Whether the file holds exactly expected; told by sizes and the first
// differing byte rather than by the whole (large) files.
::testing::AssertionResult Holds(const std::string& path, const std::string& expected) {
    const std::string bytes = ReadFileBytes(path);
    if (bytes == expected) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < bytes.size() && at < expected.size() && bytes[at] == expected[at]) ++at;
    return ::testing::AssertionFailure() << path << " holds " << bytes.size() << " bytes, not the "
                                         << expected.size() << " expected; they differ from byte "
                                         << at;
}

// A file that a save writes in place: it has a second name.
void LinkTwice(const std::string& path) {
    ASSERT_EQ(::link(path.c_str(), (path + ".link").c_str()), 0) << std::strerror(errno);
}

// --- Out of room ---------------------------------------------------------------

// A small file system mounted in the scratch folder for one test, or none
// (the test is skipped) where mounting is not allowed.
class SmallMount {
public:
    // kind "tmpfs": memory, with fallocate; "ext2": a loop-mounted image,
    // whose files have no fallocate.
    SmallMount(const ScratchFolder& scratch, const std::string& kind, std::size_t bytes)
        : path_(scratch.File("mount")) {
        if (::geteuid() != 0 || ::mkdir(path_.c_str(), 0755) != 0) return;
        if (kind == "tmpfs") {
            const std::string options = "size=" + std::to_string(bytes);
            mounted_ = ::mount("tmpfs", path_.c_str(), "tmpfs", 0, options.c_str()) == 0;
            return;
        }
        const std::string image = scratch.File("image");
        const std::string commands = "truncate -s " + std::to_string(bytes) + " '" + image +
                                     "' && mkfs.ext2 -q -F '" + image + "' >/dev/null 2>&1 && " +
                                     "mount -o loop '" + image + "' '" + path_ + "' 2>/dev/null";
        mounted_ = std::system(commands.c_str()) == 0;
    }
    ~SmallMount() {
        if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    }
    SmallMount(const SmallMount&) = delete;
    SmallMount& operator=(const SmallMount&) = delete;

    bool mounted() const { return mounted_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
    bool mounted_ = false;
};

struct FullDiskCase {
    const char* fileSystem;
    std::size_t bytes;
};

void PrintTo(const FullDiskCase& c, std::ostream* out) { *out << c.fileSystem; }

class InPlaceFullDisk : public ::testing::TestWithParam<FullDiskCase> {};

TEST_P(InPlaceFullDisk, AFailedSaveLeavesTheOldFile) {
    ScratchFolder scratch;
    SmallMount disk(scratch, GetParam().fileSystem, GetParam().bytes);
    if (!disk.mounted()) GTEST_SKIP() << "cannot mount a " << GetParam().fileSystem;
    const std::string path = disk.File("a.xml");
    CXmlProfile small;
    Fill(small, 300, 'o', 40);
    ASSERT_EQ(small.Save(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    LinkTwice(path);
    const std::string old = ReadFileBytes(path);

    // Larger than the whole file system: no room for it in any way.
    CXmlProfile large;
    Fill(large, 6000, 'n', 400);
    EXPECT_EQ(large.Save(path.c_str(), CXmlProfile::ENCODING_ANSI), 0);
    EXPECT_TRUE(Holds(path, old));
    EXPECT_TRUE(Holds(path + ".link", old));
    CXmlProfile loaded;
    EXPECT_EQ(loaded.Load(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_TRUE(profile_contents::Read(loaded) == profile_contents::Read(small));

    // Whatever room the failed save took is given back: a save that fits
    // still goes through, in place.
    CXmlProfile other;
    Fill(other, 300, 'p', 40);
    EXPECT_EQ(other.Save(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    EXPECT_TRUE(Holds(path + ".link", ReadFileBytes(path)));
    EXPECT_FALSE(Holds(path, old));
}

INSTANTIATE_TEST_SUITE_P(FileSystems, InPlaceFullDisk,
                         ::testing::Values(FullDiskCase{"tmpfs", 256 * 1024},
                                           FullDiskCase{"ext2", 1024 * 1024}),
                         [](const ::testing::TestParamInfo<FullDiskCase>& info) {
                             return std::string(info.param.fileSystem);
                         });

// The process's file size limit lies between the old size and the new one.
// Writing past it would raise SIGXFSZ, which ends the process by default:
// the save must see the limit first, report 0 and leave the file, whether
// it writes the file in place or a temporary file to rename over it.
class FileSizeLimit : public ::testing::TestWithParam<bool> {};

TEST_P(FileSizeLimit, ASaveOverTheLimitLeavesTheOldFile) {
    const bool inPlace = GetParam();
    ScratchFolder scratch;
    const std::string path = scratch.File("a.xml");
    CXmlProfile small;
    Fill(small, 300, 'o', 40);
    ASSERT_EQ(small.Save(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    if (inPlace) LinkTwice(path);
    const std::string old = ReadFileBytes(path);
    CXmlProfile large;
    Fill(large, 3000, 'n', 100);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const rlim_t limit = static_cast<rlim_t>(old.size()) * 2;
        const struct rlimit fileSize = {limit, limit};
        if (::setrlimit(RLIMIT_FSIZE, &fileSize) != 0) ::_exit(10);
        ::_exit(large.Save(path.c_str(), CXmlProfile::ENCODING_ANSI) == 0 ? 0 : 11);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0) << "10 setrlimit, 11 the save reported 1";
    }
    EXPECT_TRUE(Holds(path, old));
    if (inPlace) {
        EXPECT_TRUE(Holds(path + ".link", old));
    }
    std::size_t names = 0;
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path())) {
        names += entry.path().filename() != "a.xml" && entry.path().filename() != "a.xml.link";
    }
    EXPECT_EQ(names, 0u) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Ways, FileSizeLimit, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "InPlace" : "Replaced");
                         });

// --- Readers at the same time ----------------------------------------------------

class InPlaceReaders : public ::testing::TestWithParam<Form> {};

// A writer process saves two large profiles by turns while this process
// loads the file again and again: every load that succeeds holds one of the
// two whole.
TEST_P(InPlaceReaders, ALoadSeesTheOldOrTheNewProfile) {
    const Form form = GetParam();
    ScratchFolder scratch;
    const std::string path = scratch.File("shared");
    CXmlProfile first;
    CXmlProfile second;
    Fill(first, 3000, 'a', 60);
    Fill(second, 3000, 'b', 30);
    ASSERT_EQ(SaveAs(first, path, form), 1);
    LinkTwice(path);
    const profile_contents::Contents firstContents = profile_contents::Read(first);
    const profile_contents::Contents secondContents = profile_contents::Read(second);

    const pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        for (;;) {
            if (SaveAs(second, path, form) != 1) ::_exit(1);
            if (SaveAs(first, path, form) != 1) ::_exit(2);
        }
    }
    int whole = 0;
    int mixed = 0;
    int failed = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (whole + mixed < 300 && std::chrono::steady_clock::now() < deadline) {
        CXmlProfile loaded;
        if (LoadAs(loaded, path, form) != 1) {
            ++failed;
            continue;
        }
        const profile_contents::Contents contents = profile_contents::Read(loaded);
        if (contents == firstContents || contents == secondContents) {
            ++whole;
        } else {
            ++mixed;
        }
    }
    ::kill(writer, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFSIGNALED(status)) << "the writer stopped: a save failed, exit "
                                     << WEXITSTATUS(status);
    EXPECT_EQ(mixed, 0) << "of " << whole + mixed << " loads (" << failed << " failed)";
    EXPECT_GT(whole, 20) << failed << " loads failed";
}

INSTANTIATE_TEST_SUITE_P(Forms, InPlaceReaders,
                         ::testing::Values(Form{"Xml", false}, Form{"Ini", true}),
                         [](const ::testing::TestParamInfo<Form>& info) {
                             return std::string(info.param.name);
                         });

// --- Turns -----------------------------------------------------------------------

namespace posix = vevore::platform::posix;

// The profile of one key; its file holds the value.
CXmlProfile ProfileWith(const char* value) {
    CXmlProfile profile;
    profile.WriteProfileStringA("section", "key", value);
    return profile;
}

std::string ValueIn(const std::string& path) {
    CXmlProfile loaded;
    if (loaded.Load(path.c_str(), CXmlProfile::ENCODING_ANSI) != 1) return "<no load>";
    return loaded.GetProfileStringA("section", "key", "<none>");
}

// A file written in place, holding the profile with value "old".
class InPlaceTurns : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(ProfileWith("old").Save(path_.c_str(), CXmlProfile::ENCODING_ANSI), 1);
        LinkTwice(path_);
        old_ = ReadFileBytes(path_);
    }

    int Open(int flags) {
        const int fd = ::open(path_.c_str(), flags | O_CLOEXEC);
        EXPECT_GE(fd, 0) << std::strerror(errno);
        return fd;
    }

    int SaveValue(const char* value) {
        return ProfileWith(value).Save(path_.c_str(), CXmlProfile::ENCODING_ANSI);
    }

    ScratchFolder scratch_;
    const std::string path_ = scratch_.File("a.xml");
    std::string old_;
};

// Another process's in-place save is writing the file (its writer's turn is
// held here): a load waits for it and reads what it wrote.
TEST_F(InPlaceTurns, ALoadWaitsForAnInPlaceSave) {
    const int fd = Open(O_RDWR);
    ASSERT_TRUE(posix::TakeWriteTurn(fd));
    ASSERT_EQ(::ftruncate(fd, 10), 0);  // half written: a load must not read this
    std::thread save([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string saved = old_.substr(0, old_.find("old")) + "new" +
                                  old_.substr(old_.find("old") + 3);
        EXPECT_EQ(::pwrite(fd, saved.data(), saved.size(), 0), static_cast<ssize_t>(saved.size()));
        EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(saved.size())), 0);
        posix::EndWriteTurn(fd);
        ::close(fd);
    });
    EXPECT_EQ(ValueIn(path_), "new");
    save.join();
}

// A host's read through the public interface (as the tool reads files)
// takes the same turn.
TEST_F(InPlaceTurns, ReadFileStartWaitsForAnInPlaceSave) {
    const int fd = Open(O_RDWR);
    ASSERT_TRUE(posix::TakeWriteTurn(fd));
    ASSERT_EQ(::ftruncate(fd, 10), 0);
    std::thread save([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(::pwrite(fd, "new content", 11, 0), 11);
        EXPECT_EQ(::ftruncate(fd, 11), 0);
        posix::EndWriteTurn(fd);
        ::close(fd);
    });
    const vevore::FileRead read = vevore::ReadFileStart(path_, 1000);
    EXPECT_EQ(read.status, vevore::FileReadStatus::kRead);
    EXPECT_EQ(read.bytes, "new content");
    save.join();
}

// A save that does not end: the load gives up after the wait and fails,
// rather than read the file as it is; so does a host's read, telling why.
TEST_F(InPlaceTurns, ALoadGivesUpOnASaveThatDoesNotEnd) {
    const int fd = Open(O_RDWR);
    ASSERT_TRUE(posix::TakeWriteTurn(fd));
    EXPECT_EQ(ValueIn(path_), "<no load>");
    EXPECT_EQ(vevore::ReadFileStart(path_, 1000).status, vevore::FileReadStatus::kBusy);
    ::close(fd);
    EXPECT_EQ(ValueIn(path_), "old");
}

// A read of the file is going on (its reader's turn is held here): an
// in-place save waits for it; one that does not end makes the save fail,
// leaving the old file.
TEST_F(InPlaceTurns, AnInPlaceSaveWaitsForTheReads) {
    const int fd = Open(O_RDONLY);
    ASSERT_TRUE(posix::TakeReadTurn(fd));
    EXPECT_EQ(SaveValue("never"), 0);
    EXPECT_EQ(ReadFileBytes(path_), old_);

    std::thread read([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        ::close(fd);
    });
    EXPECT_EQ(SaveValue("new"), 1);
    read.join();
    EXPECT_EQ(ValueIn(path_), "new");
}

// A host may fork while a load holds its turn: the child's copy of the
// descriptor must not keep the turn once the load has closed the file, or
// every in-place save would wait for the child and fail.
TEST_F(InPlaceTurns, AReadsTurnEndsAtItsCloseThoughAChildForkedMeanwhile) {
    namespace platform = vevore::platform;
    const platform::FileHandle read = platform::OpenExisting(path_.c_str());
    ASSERT_TRUE(platform::IsValid(read));
    int lives[2];
    ASSERT_EQ(::pipe(lives), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char byte;
        ::close(lives[1]);
        (void)::read(lives[0], &byte, 1);  // until the parent is done
        ::_exit(0);
    }
    ::close(lives[0]);
    EXPECT_TRUE(platform::CloseFile(read));

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(SaveValue("new"), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4))
        << "waited for the child's copy";
    EXPECT_EQ(ValueIn(path_), "new");
    ::close(lives[1]);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
}

// Locks that a host or the tool takes itself are not turns: loads and saves
// go on while this process holds them, and cannot wait for themselves.
TEST_F(InPlaceTurns, OtherLocksOfTheFileAreNotWaitedFor) {
    struct HeldLock {
        const char* what;
        bool (*take)(int fd);
    };
    const HeldLock locks[] = {
        {"flock, as the tool holds it for an edit",
         [](int fd) { return ::flock(fd, LOCK_EX) == 0; }},
        {"a record lock of the whole file",
         [](int fd) {
             struct flock whole {};
             whole.l_type = F_WRLCK;
             whole.l_whence = SEEK_SET;
             return ::fcntl(fd, F_SETLK, &whole) == 0;
         }},
        {"an open file description lock of the whole file",
         [](int fd) {
             struct flock whole {};
             whole.l_type = F_WRLCK;
             whole.l_whence = SEEK_SET;
             return ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
         }},
    };
    for (const HeldLock& lock : locks) {
        SCOPED_TRACE(lock.what);
        const int fd = Open(O_RDWR);
        ASSERT_TRUE(lock.take(fd)) << std::strerror(errno);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(SaveValue(lock.what), 1);
        EXPECT_EQ(ValueIn(path_), lock.what);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4))
            << "waited for the lock";
        ::close(fd);
    }
}

}  // namespace
