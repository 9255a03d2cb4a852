#include "file_lock.h"

#include <vevore/file_replace.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <utility>

#include "file_access.h"
#include "tool_error.h"

namespace vevore_tool {
namespace {

using Clock = std::chrono::steady_clock;

// Room left in a file name for the suffix of the name a removed file is
// moved to.
constexpr std::size_t kMaxBaseNameAside = 200;

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file that a save of name changes, following the links the save
// follows; "" when its links cannot be followed at all (the read or the
// save that comes next reports why). Throws for a link a save refuses.
std::string WriteTargetOf(const std::string& name) {
    vevore::SaveTarget target = vevore::ResolveSaveTarget(name);
    switch (target.kind) {
        case vevore::SaveTargetKind::kFound:
            return std::move(target.path);
        case vevore::SaveTargetKind::kForeignLink:
            throw ToolError(kExitFileError, name,
                            "leads through a symbolic link of another user in a shared sticky "
                            "folder; not following it");
        case vevore::SaveTargetKind::kUnresolved:
            break;
    }
    return std::string();
}

// True when name leads to the file open on fd, as a save would follow it.
bool NameLeadsTo(const std::string& name, int fd) {
    const vevore::SaveTarget target = vevore::ResolveSaveTarget(name);
    struct stat named, open;
    return target.kind == vevore::SaveTargetKind::kFound &&
           ::lstat(target.path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 &&
           SameFile(named, open);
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

// The name, beside path, that this process moves its created file to
// before removing it.
std::string AsideName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, start) + "." + path.substr(start, kMaxBaseNameAside) + "." +
           std::to_string(::getpid()) + ".vevore-removed";
}

// Moves a file that was moved aside back to its name, unless another file
// has taken the name since: that one is newer and keeps it.
void PutBack(const std::string& aside, const std::string& path) {
    if (::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        return;
    }
    // A file system without RENAME_NOREPLACE: a new hard link never
    // replaces a name either.
    if (errno == EINVAL && ::link(aside.c_str(), path.c_str()) == 0) ::unlink(aside.c_str());
}

}  // namespace

FileLock::FileLock(const std::string& name, double wait_seconds, IfLockedFileMissing if_missing) {
    auto wait = std::chrono::duration<double>(std::max(wait_seconds, 0.0));
    Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(wait);
    for (;;) {
        created_ = false;
        path_ = WriteTargetOf(name);
        if (path_.empty()) return;
        // A folder, a device or a pipe is never replaced, so it needs no
        // lock; and a device is not even opened, since that can act on it.
        struct stat named;
        if (::stat(path_.c_str(), &named) == 0 && !S_ISREG(named.st_mode)) return;
        // O_NONBLOCK: should the name become a FIFO, opening it must not
        // wait for a writer. O_NOFOLLOW: a link that appeared at the name
        // since it was followed is followed anew, by the rule above.
        fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW);
        if (fd_ < 0 && errno == ENOENT && if_missing == IfLockedFileMissing::kCreate) {
            fd_ = ::open(path_.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd_ < 0 && errno == EEXIST) continue;  // another process made it first
            created_ = fd_ >= 0;
        }
        if (fd_ < 0 && errno == ELOOP) continue;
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
            throw ToolError(kExitFileError, name, "locked by another process");
        }
        // The name given, not the file it led to: a save may have replaced
        // the file while we waited, or a link on the way been switched.
        if (NameLeadsTo(name, fd_)) return;
        if (created_) RemoveCreatedFile();
        ::close(fd_);
        fd_ = -1;
    }
}

FileLock::~FileLock() {
    if (fd_ < 0) return;
    if (created_) RemoveCreatedFile();
    ::close(fd_);  // releases the lock, after the removal
}

void FileLock::RemoveCreatedFile() {
    struct stat mine, found;
    if (::fstat(fd_, &mine) != 0 || mine.st_size != 0) return;
    // A look first, which settles the common cases without a move.
    if (::lstat(path_.c_str(), &found) != 0 || !SameFile(found, mine)) return;
    // The name may be replaced any moment: what is removed is what one
    // rename took away from it, and only when that was this lock's file.
    const std::string aside = AsideName(path_);
    if (::rename(path_.c_str(), aside.c_str()) != 0) return;
    if (::lstat(aside.c_str(), &found) == 0 && SameFile(found, mine) &&
        ::fstat(fd_, &mine) == 0 && mine.st_size == 0) {
        ::unlink(aside.c_str());
        return;
    }
    PutBack(aside, path_);
}

}  // namespace vevore_tool
