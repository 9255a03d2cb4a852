#include "file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <vector>

#include "file_access.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

using Clock = std::chrono::steady_clock;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// True when the name leads to the file open on fd.
bool NameLeadsTo(const std::string& path, int fd) {
    struct stat named, open;
    return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && SameFile(named, open);
}

// Waits for the lock with short naps: flock itself cannot wait for a
// bounded time. The naps grow to a few milliseconds, below the time one
// edit holds the lock, so a waiter is not left far behind.
bool LockUntil(int fd, Clock::time_point deadline) {
    auto nap = std::chrono::microseconds(500);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return false;
        if (Clock::now() >= deadline) return false;
        std::this_thread::sleep_for(nap);
        nap = std::min(nap * 2, std::chrono::microseconds(8000));
    }
}

}  // namespace

std::string FinalTarget(const std::string& path) {
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat info;
        if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        std::vector<char> target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        ssize_t length = ::readlink(current.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<std::size_t>(length) >= target.size()) return current;
        std::string next(target.data(), static_cast<std::size_t>(length));
        current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
    }
    return current;
}

FileLock::FileLock(const std::string& path, double wait_seconds, IfLockedFileMissing if_missing)
    : path_(FinalTarget(path)) {
    auto wait = std::chrono::duration<double>(std::max(wait_seconds, 0.0));
    Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(wait);
    for (;;) {
        created_ = false;
        // A folder, a device or a pipe is never replaced, so it needs no
        // lock; and a device is not even opened, since that can act on it.
        struct stat named;
        if (::stat(path_.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) return;
        // O_NONBLOCK: should the name become a FIFO, opening it must not
        // wait for a writer.
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        if (fd_ < 0 && errno == ENOENT && if_missing == IfLockedFileMissing::kCreate) {
            fd_ = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd_ < 0 && errno == EEXIST) continue;  // another process made it first
            created_ = fd_ >= 0;
        }
        // Nothing to lock: a missing file, or one that cannot be opened or
        // created. The read or the save that follows reports why.
        if (fd_ < 0) return;
        struct stat info;
        if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        if (!LockUntil(fd_, deadline)) {
            ::close(fd_);
            fd_ = -1;
            throw ToolError(kExitFileError, path, "locked by another process");
        }
        if (NameLeadsTo(path_, fd_)) return;
        // Replaced (or removed) while we waited: the lock guards nothing.
        ::close(fd_);
        fd_ = -1;
    }
}

FileLock::~FileLock() {
    if (fd_ < 0) return;
    if (created_) RemoveIfStillCreatedEmpty();
    ::close(fd_);  // releases the lock, after the removal
}

void FileLock::RemoveIfStillCreatedEmpty() {
    struct stat info;
    if (NameLeadsTo(path_, fd_) && ::fstat(fd_, &info) == 0 && info.st_size == 0) {
        ::unlink(path_.c_str());
    }
}

}  // namespace vevore_tool
