// Crash-safe replacing of a file: the new content is written to a temporary
// file beside the target and renamed over it only once it is complete, so a
// reader sees either the old file or the new one, never a part. A file that
// a replacement would change in other ways (see OpenReplace) is written in
// place instead.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <string>

#include "platform/platform.h"
#include "platform/posix/posix_file.h"

namespace vevore::platform {
namespace {

using posix::File;

// Small writes collect here; a write at least this large goes straight out.
constexpr std::size_t kBufferSize = 64 * 1024;

// Room left in a file name for the temporary name's prefix and suffix.
constexpr std::size_t kMaxBaseNameInTempName = 200;

// The folder part of path with its trailing separator, "" for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// A name for the temporary file, unlikely to be taken; O_EXCL settles it.
std::string TempName(const std::string& target, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const std::string folder = FolderOf(target);
    const std::string base = target.substr(folder.size(), kMaxBaseNameInTempName);
    return folder + "." + base + "." + std::to_string(::getpid()) + "-" +
           std::to_string(counter.fetch_add(1)) + "-" +
           std::to_string(static_cast<unsigned long>(now.tv_nsec) ^ attempt) + ".tmp";
}

// Removes a temporary file, also one that was given to another user.
void RemoveTemp(const std::string& tempPath) {
    if (::unlink(tempPath.c_str()) == 0 || errno != EPERM) return;
    // A sticky folder lets only a file's owner remove it, and the file was
    // given the old file's owner: taken back, it can go.
    if (::lchown(tempPath.c_str(), ::geteuid(), ::getegid()) == 0) ::unlink(tempPath.c_str());
}

// Creates the temporary file, -1 with errno set when it cannot. A new file
// gets 0666 less the umask (the kernel applies it); a replacement gets the
// identity of the file it replaces, and is refused (with EPERM) when it
// cannot have it.
int CreateTemp(const std::string& target, const struct stat& info, bool exists,
               std::string* tempPath) {
    const mode_t createMode = exists ? 0600 : 0666;
    for (unsigned attempt = 0; attempt < 100; ++attempt) {
        std::string name = TempName(target, attempt);
        const int fd =
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (fd < 0) {
            if (errno == EEXIST) continue;
            return -1;
        }
        if (exists && !posix::GiveIdentity(fd, target, info)) {
            ::close(fd);
            RemoveTemp(name);
            errno = EPERM;
            return -1;
        }
        tempPath->swap(name);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

// Whether the caller may open the existing file for writing. For the owner
// the owner's write bit decides (an ACL never restricts the owner; an
// immutable file or a read-only file system fails the replace all the same),
// which spares the common case a permission check by name.
bool MayWrite(const std::string& target, const struct stat& info, uid_t self) {
    if (info.st_uid == self && (info.st_mode & S_IWUSR) != 0) return true;
    return ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) == 0;
}

// Whether a replacement file is known up front to change the file: another
// name of the file would keep the old content, and without privilege the
// owner of another user's file cannot be given away (nor, in a sticky
// folder, may the file be renamed over).
bool ReplacementWouldChange(const struct stat& info, uid_t self) {
    return info.st_nlink > 1 || (info.st_uid != self && self != 0);
}

// Whether a failure to create the temporary file means that the folder's
// permissions refuse it, or that the new file could not take the old one's
// identity: the cases for writing in place. A full disk or a read-only file
// system is no reason to give up crash safety; those fail the save.
bool FolderRefused(int error) { return error == EACCES || error == EPERM; }

// Writes to the temporary file, which may not grow past the process's file
// size limit: the save fails rather than the process.
bool WriteTemp(File* file, const char* data, std::size_t count) {
    if (count > file->sizeLimit - file->written) {
        errno = EFBIG;
        return false;
    }
    file->written += count;
    return posix::WriteAll(file->fd, data, count);
}

bool Flush(File* file) {
    if (file->buffered == 0) return true;
    const bool ok = WriteTemp(file, file->buffer.get(), file->buffered);
    file->buffered = 0;
    return ok;
}

void SyncFolder(const std::string& target) {
    std::string folder = FolderOf(target);
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    // Some file systems refuse to sync a folder; the rename has happened
    // all the same, so that is no failure of the replace.
    (void)::fsync(fd);
    ::close(fd);
}

File* ReplaceFile(FileHandle handle) {
    File* file = posix::FromHandle(handle);
    return file != nullptr && file->replacing ? file : nullptr;
}

// Closes the file, removes the temporary file (a target written in place
// stays) and frees the handle.
void Discard(File* file) {
    if (file->fd >= 0) ::close(file->fd);
    if (!file->inPlace) RemoveTemp(file->tempPath);
    delete file;
}

File* NewReplace(int fd, std::string target) {
    File* file = new File;
    file->fd = fd;
    file->replacing = true;
    file->targetPath = std::move(target);
    return file;
}

FileHandle StartInPlace(std::string target) {
    const int fd = posix::OpenInPlace(target);
    if (fd < 0) return InvalidHandle();
    File* file = NewReplace(fd, std::move(target));
    file->inPlace = true;
    return posix::ToHandle(file);
}

FileHandle StartTemporary(std::string target, const struct stat& info, bool exists) {
    std::string tempPath;
    const int fd = CreateTemp(target, info, exists, &tempPath);
    if (fd < 0) {
        return exists && FolderRefused(errno) ? StartInPlace(std::move(target)) : InvalidHandle();
    }
    File* file = NewReplace(fd, std::move(target));
    file->tempPath = std::move(tempPath);
    file->buffer.reset(new char[kBufferSize]);
    file->sizeLimit = posix::FileSizeLimit();
    return posix::ToHandle(file);
}

// The result says what the file holds: once the new content is in it and
// synced, a close that reports an error (the descriptor is released all
// the same) changes nothing of it. Without the sync, a close error may be
// the only word of a failed write.
bool CommitInPlace(File* file, bool durable) {
    const bool written = !file->failed &&
                         posix::Overwrite(file->fd, file->held.data(), file->held.size(), durable);
    const bool closed = ::close(file->fd) == 0;
    file->fd = -1;
    delete file;
    return written && (durable || closed);
}

bool HoldInPlace(File* file, const char* bytes, std::uint32_t count) {
    try {
        file->held.append(bytes, count);
    } catch (const std::bad_alloc&) {
        file->failed = true;
    }
    return !file->failed;
}

}  // namespace

bool posix::WriteAll(int fd, const char* data, std::size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd, data, count);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        count -= static_cast<std::size_t>(written);
    }
    return true;
}

FileHandle OpenReplace(const char* path) {
    if (path == nullptr || path[0] == '\0') return InvalidHandle();
    std::string target;
    struct stat info {};
    bool exists = false;
    if (posix::ResolveTarget(path, &target, &info, &exists) != WriteTarget::kFound) {
        return InvalidHandle();
    }
    // Renaming over a folder, a device or a pipe would not write into it but
    // destroy it; only regular files are replaced.
    if (exists && !S_ISREG(info.st_mode)) return InvalidHandle();
    // The rename needs only the folder's permission; a file its owner made
    // read-only must stay as safe as it is from a plain open for writing.
    const uid_t self = ::geteuid();
    if (exists && !MayWrite(target, info, self)) return InvalidHandle();
    if (exists && ReplacementWouldChange(info, self)) return StartInPlace(std::move(target));
    return StartTemporary(std::move(target), info, exists);
}

bool WriteBytes(FileHandle handle, const void* data, std::uint32_t count) {
    File* file = ReplaceFile(handle);
    if (file == nullptr || file->failed) return false;
    if (count == 0) return true;
    if (data == nullptr) {
        file->failed = true;
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    if (file->inPlace) return HoldInPlace(file, bytes, count);
    if (file->buffered + count > kBufferSize && !Flush(file)) {
        file->failed = true;
        return false;
    }
    if (count >= kBufferSize) {
        if (!WriteTemp(file, bytes, count)) file->failed = true;
        return !file->failed;
    }
    std::memcpy(file->buffer.get() + file->buffered, bytes, count);
    file->buffered += count;
    return true;
}

bool CommitReplace(FileHandle handle, bool durable) {
    File* file = ReplaceFile(handle);
    if (file == nullptr) return false;
    if (file->inPlace) return CommitInPlace(file, durable);
    bool ok = !file->failed && Flush(file);
    if (ok && durable) ok = ::fsync(file->fd) == 0;
    // close reports write-back errors on some file systems.
    const bool closed = ::close(file->fd) == 0;
    file->fd = -1;
    ok = ok && closed;
    if (ok) ok = ::rename(file->tempPath.c_str(), file->targetPath.c_str()) == 0;
    if (!ok) {
        Discard(file);
        return false;
    }
    if (durable) SyncFolder(file->targetPath);
    delete file;
    return true;
}

void AbortReplace(FileHandle handle) {
    File* file = ReplaceFile(handle);
    if (file != nullptr) Discard(file);
}

}  // namespace vevore::platform
