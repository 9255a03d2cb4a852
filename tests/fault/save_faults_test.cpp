// Saves with a failure injected at each write, flush, cut, room reservation,
// close and rename they make, once or from there on: a save that reports 1
// leaves the whole new file, one that reports 0 the old file as it was, and
// neither leaves anything else behind. This program is linked with --wrap
// for those calls; the wrappers fail the chosen call while a save runs and
// pass every other call through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <vevore/vevore.h>

#include "tests/scratch_files.h"

extern "C" {
int __real_close(int fd);
ssize_t __real_write(int fd, const void* data, size_t count);
ssize_t __real_pwrite(int fd, const void* data, size_t count, off_t offset);
int __real_fsync(int fd);
int __real_ftruncate(int fd, off_t length);
int __real_fallocate(int fd, int mode, off_t offset, off_t length);
int __real_rename(const char* from, const char* to);
}

namespace {

namespace fs = std::filesystem;
using vevore_test::ReadFileBytes;
using vevore_test::ScratchFolder;
using vevore_test::SortedNames;

// The failure to inject: the nth call (from 1) of the named function fails
// with error, and with onward every later one too.
struct Injection {
    std::string call;
    int nth = 0;
    bool onward = false;
    int error = 0;
    int seen = 0;  // calls of that function so far
};

Injection* g_injection = nullptr;

bool Fails(const char* call) {
    if (g_injection == nullptr || g_injection->call != call) return false;
    const int seen = ++g_injection->seen;
    if (seen != g_injection->nth && !(g_injection->onward && seen > g_injection->nth)) return false;
    errno = g_injection->error;
    return true;
}

// A profile of keys keys; fill tells two apart.
void Fill(CXmlProfile& profile, int keys, char fill) {
    const std::string value(40, fill);
    for (int i = 0; i < keys; ++i) {
        const std::string section = "section" + std::to_string(i / 100);
        profile.WriteProfileStringA(section.c_str(), ("key" + std::to_string(i)).c_str(),
                                    value.c_str());
    }
}

int SaveAs(CXmlProfile& profile, const std::string& path, bool ini) {
    return ini ? profile.SaveIni(path.c_str(), CXmlProfile::ENCODING_ANSI)
               : profile.Save(path.c_str(), CXmlProfile::ENCODING_ANSI);
}

struct SaveCase {
    const char* what;
    bool ini;
    bool inPlace;  // the file has a second name, so the save writes it in place
    int newKeys;   // the old profile has 300
};

const char* const kCalls[] = {"write", "pwrite", "fsync", "ftruncate", "fallocate", "close",
                              "rename"};
const int kErrors[] = {EIO, ENOSPC, EFBIG};

TEST(SaveFaults, TheOldFileOrTheWholeNewOneAndTheResultSaysWhich) {
    const SaveCase cases[] = {
        {"XML in place, growing", false, true, 400},
        {"XML in place, shrinking", false, true, 100},
        {"INI in place, growing", true, true, 400},
        {"XML replaced, growing", false, false, 400},
        {"INI replaced, shrinking", true, false, 100},
    };
    for (const SaveCase& c : cases) {
        ScratchFolder scratch;
        const std::string path = scratch.File("profile");
        CXmlProfile oldProfile, newProfile;
        Fill(oldProfile, 300, 'o');
        Fill(newProfile, c.newKeys, 'n');
        ASSERT_EQ(SaveAs(newProfile, path, c.ini), 1);
        const std::string newBytes = ReadFileBytes(path);
        for (const char* call : kCalls) {
            for (const int error : kErrors) {
                for (const bool onward : {false, true}) {
                    for (int nth = 1;; ++nth) {
                        SCOPED_TRACE(std::string(c.what) + ": " + call + " number " +
                                     std::to_string(nth) + (onward ? " and later" : "") +
                                     " fails with " + std::strerror(error));
                        fs::remove(path);
                        fs::remove(path + ".link");
                        ASSERT_EQ(SaveAs(oldProfile, path, c.ini), 1);
                        if (c.inPlace) {
                            ASSERT_EQ(::link(path.c_str(), (path + ".link").c_str()), 0);
                        }
                        const std::vector<std::string> namesBefore = SortedNames(scratch.Path());
                        const std::string oldBytes = ReadFileBytes(path);

                        Injection injection{call, nth, onward, error};
                        g_injection = &injection;
                        const int result = SaveAs(newProfile, path, c.ini);
                        g_injection = nullptr;

                        const std::string bytes = ReadFileBytes(path);
                        if (result == 1) {
                            EXPECT_TRUE(bytes == newBytes) << "reported 1 without the new file";
                        } else {
                            EXPECT_TRUE(bytes == oldBytes)
                                << "reported 0 without the old file: " << bytes.size()
                                << " bytes, the old file " << oldBytes.size() << ", the new "
                                << newBytes.size();
                        }
                        if (c.inPlace) {
                            EXPECT_TRUE(ReadFileBytes(path + ".link") == bytes);
                        }
                        EXPECT_EQ(SortedNames(scratch.Path()), namesBefore);
                        // The calls ran out before the nth: every later nth
                        // is a save without a failure too.
                        if (injection.seen < nth) break;
                        ASSERT_LT(nth, 50);
                    }
                }
            }
        }
    }
}

}  // namespace

extern "C" int __wrap_close(int fd) {
    // A close that reports an error has released the descriptor all the
    // same, as on Linux.
    const int result = __real_close(fd);
    return Fails("close") ? -1 : result;
}

extern "C" ssize_t __wrap_write(int fd, const void* data, size_t count) {
    return Fails("write") ? -1 : __real_write(fd, data, count);
}

extern "C" ssize_t __wrap_pwrite(int fd, const void* data, size_t count, off_t offset) {
    return Fails("pwrite") ? -1 : __real_pwrite(fd, data, count, offset);
}

extern "C" int __wrap_fsync(int fd) { return Fails("fsync") ? -1 : __real_fsync(fd); }

extern "C" int __wrap_ftruncate(int fd, off_t length) {
    return Fails("ftruncate") ? -1 : __real_ftruncate(fd, length);
}

extern "C" int __wrap_fallocate(int fd, int mode, off_t offset, off_t length) {
    return Fails("fallocate") ? -1 : __real_fallocate(fd, mode, offset, length);
}

extern "C" int __wrap_rename(const char* from, const char* to) {
    return Fails("rename") ? -1 : __real_rename(from, to);
}
