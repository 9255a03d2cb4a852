// Crash-safe replacing of a file: the new content is written to a temporary
// file beside the target and renamed over it only once it is complete, so a
// reader sees either the old file or the new one, never a part.
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "module/platform/platform.h"
#include "module/platform/posix/posix_file.h"

namespace vevore::platform {
namespace {

using posix::File;

// Small writes collect here; a write at least this large goes straight out.
constexpr std::size_t kBufferSize = 64 * 1024;

// Symbolic links followed before giving up, as the kernel does.
constexpr int kMaxLinkHops = 40;

// Room left in a file name for the temporary name's prefix and suffix.
constexpr std::size_t kMaxBaseNameInTempName = 200;

// The folder part of path with its trailing separator, "" for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool ReadLink(const std::string& path, std::string* target) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), &buffer[0], buffer.size());
        if (length < 0) return false;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            target->swap(buffer);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// The file that writing to path would change: the end of its chain of
// symbolic links, which need not exist yet. Replacing it keeps the links.
bool ResolveTarget(const char* path, std::string* target, struct stat* info, bool* exists) {
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        if (::lstat(current.c_str(), info) != 0) {
            if (errno != ENOENT) return false;
            *exists = false;
            target->swap(current);
            return true;
        }
        if (!S_ISLNK(info->st_mode)) {
            *exists = true;
            target->swap(current);
            return true;
        }
        std::string link;
        if (!ReadLink(current, &link) || link.empty()) return false;
        current = link[0] == '/' ? link : FolderOf(current) + link;
    }
    errno = ELOOP;
    return false;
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

// Creates the temporary file. A new file gets 0666 less the umask (the
// kernel applies it); a replacement gets the mode and, where allowed, the
// owner of the file it replaces.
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
        if (exists) {
            if ((info.st_uid != ::geteuid() || info.st_gid != ::getegid()) &&
                ::fchown(fd, info.st_uid, info.st_gid) != 0) {
                // Not ours to give away: the new file stays ours.
            }
            if (::fchmod(fd, info.st_mode & 07777) != 0) {
                ::close(fd);
                ::unlink(name.c_str());
                return -1;
            }
        }
        tempPath->swap(name);
        return fd;
    }
    errno = EEXIST;
    return -1;
}

bool Flush(File* file) {
    if (file->buffered == 0) return true;
    const bool ok = posix::WriteAll(file->fd, file->buffer.get(), file->buffered);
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

// Closes and removes the temporary file and frees the handle.
void Discard(File* file) {
    if (file->fd >= 0) ::close(file->fd);
    ::unlink(file->tempPath.c_str());
    delete file;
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
    if (!ResolveTarget(path, &target, &info, &exists)) return InvalidHandle();
    // Renaming over a folder, a device or a pipe would not write into it but
    // destroy it; only regular files are replaced.
    if (exists && !S_ISREG(info.st_mode)) return InvalidHandle();
    // The rename needs only the folder's permission; a file its owner made
    // read-only must stay as safe as it is from a plain open for writing.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return InvalidHandle();
    }
    std::string tempPath;
    const int fd = CreateTemp(target, info, exists, &tempPath);
    if (fd < 0) return InvalidHandle();
    File* file = new File;
    file->fd = fd;
    file->replacing = true;
    file->tempPath = std::move(tempPath);
    file->targetPath = std::move(target);
    file->buffer.reset(new char[kBufferSize]);
    return posix::ToHandle(file);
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
    if (file->buffered + count > kBufferSize && !Flush(file)) {
        file->failed = true;
        return false;
    }
    if (count >= kBufferSize) {
        if (!posix::WriteAll(file->fd, bytes, count)) file->failed = true;
        return !file->failed;
    }
    std::memcpy(file->buffer.get() + file->buffered, bytes, count);
    file->buffered += count;
    return true;
}

bool CommitReplace(FileHandle handle, bool durable) {
    File* file = ReplaceFile(handle);
    if (file == nullptr) return false;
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
