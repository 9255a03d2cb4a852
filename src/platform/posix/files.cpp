// Reading files, closing and removing them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/platform.h"
#include "platform/posix/in_place_lock.h"
#include "platform/posix/posix_file.h"

namespace vevore::platform {

using posix::File;
using posix::FromHandle;

namespace {

// Fills *why, when given, for a failure with errno error; returns -1.
int Refused(ReadRefusal* why, int error) {
    if (why != nullptr) {
        why->cause = error == ENOENT ? ReadRefusal::kMissing : ReadRefusal::kOther;
        why->error = std::error_code(error, std::generic_category());
    }
    return -1;
}

// Closes fd and reports the failure (error, taken before the close) as
// Refused does.
int ClosedAndRefused(int fd, ReadRefusal* why, int error) {
    ::close(fd);
    return Refused(why, error);
}

}  // namespace

int posix::OpenRegularForReading(const char* path, struct stat* info, ReadRefusal* why) {
    if (path == nullptr) return Refused(why, EINVAL);
    // Opened without blocking, so that a named pipe with no writer cannot
    // hang the caller; only regular files are files here (a folder, a pipe
    // or a device is refused, as it cannot be opened as a file elsewhere).
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Refused(why, errno);
    if (::fstat(fd, info) != 0) return ClosedAndRefused(fd, why, errno);
    if (!S_ISREG(info->st_mode)) {
        return ClosedAndRefused(fd, why, S_ISDIR(info->st_mode) ? EISDIR : EINVAL);
    }
    // The reader's turn: an in-place save of the file waits for this read,
    // or this read for it, so that it sees one whole content.
    if (!posix::TakeReadTurn(fd)) {
        ::close(fd);
        if (why != nullptr) *why = ReadRefusal{ReadRefusal::kBusy, std::error_code()};
        return -1;
    }
    return fd;
}

FileHandle OpenExisting(const char* path, ReadRefusal* why) {
    struct stat info {};
    const int fd = posix::OpenRegularForReading(path, &info, why);
    if (fd < 0) return InvalidHandle();
    // O_NONBLOCK stays set: a regular file's reads do not block, so it
    // changes nothing there, and clearing it would cost two more calls.
    // Should a file system refuse a read for it, ReadBytes clears it.
    File* file = new File;
    file->fd = fd;
    return posix::ToHandle(file);
}

bool FileSize(FileHandle handle, std::uint32_t* size) {
    const File* file = FromHandle(handle);
    struct stat info {};
    if (file == nullptr || size == nullptr || ::fstat(file->fd, &info) != 0) return false;
    if (info.st_size < 0 || static_cast<std::uint64_t>(info.st_size) > UINT32_MAX) return false;
    *size = static_cast<std::uint32_t>(info.st_size);
    return true;
}

bool ReadBytes(FileHandle handle, void* buffer, std::uint32_t count, std::uint32_t* read) {
    if (read != nullptr) *read = 0;
    const File* file = FromHandle(handle);
    if (file == nullptr || file->replacing || (buffer == nullptr && count != 0)) return false;
    char* out = static_cast<char*>(buffer);
    std::uint32_t done = 0;
    bool cleared = false;
    while (done < count) {
        const ssize_t got = ::read(file->fd, out + done, count - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !cleared) {
            const int flags = ::fcntl(file->fd, F_GETFL);
            if (flags < 0 || ::fcntl(file->fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
            cleared = true;
            continue;
        }
        if (got < 0) return false;
        if (got == 0) break;  // end of file
        done += static_cast<std::uint32_t>(got);
    }
    if (read != nullptr) *read = done;
    return true;
}

bool ReadWholeFile(const char* path, std::string* bytes) {
    if (bytes == nullptr) return false;
    FileHandle handle = OpenExisting(path);
    if (!IsValid(handle)) return false;
    std::string content;
    std::uint32_t size = 0;
    if (FileSize(handle, &size)) content.reserve(size);
    // Read to the end rather than trusting the size: the file may grow.
    char chunk[65536];
    bool ok = true;
    for (;;) {
        std::uint32_t got = 0;
        if (!ReadBytes(handle, chunk, sizeof chunk, &got)) {
            ok = false;
            break;
        }
        content.append(chunk, got);
        if (got < sizeof chunk) break;
    }
    CloseFile(handle);
    if (ok) bytes->swap(content);
    return ok;
}

bool CloseFile(FileHandle handle) {
    File* file = FromHandle(handle);
    if (file == nullptr) return false;
    if (file->replacing) {
        // Not the way to end a replace; dropping it keeps the target intact.
        AbortReplace(handle);
        return false;
    }
    const bool ok = ::close(file->fd) == 0;
    delete file;
    return ok;
}

bool RemoveFile(const char* path) { return path != nullptr && ::unlink(path) == 0; }

}  // namespace vevore::platform
