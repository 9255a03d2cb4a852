// Reading files, closing and removing them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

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

// Closes fd, which holds the reader's turn noted in turn, and reports the
// failure (error, taken before the close) as Refused does.
int ClosedAndRefused(int fd, posix::ReadTurn turn, ReadRefusal* why, int error) {
    posix::CloseReading(fd, turn);
    return Refused(why, error);
}

}  // namespace

int posix::OpenRegularForReading(const char* path, struct stat* info, ReadTurn* turn,
                                 ReadRefusal* why) {
    if (path == nullptr) return Refused(why, EINVAL);
    // Opened without blocking, so that a named pipe with no writer cannot
    // hang the caller; only regular files are files here (a folder, a pipe
    // or a device is refused, as it cannot be opened as a file elsewhere).
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Refused(why, errno);
    // The reader's turn: an in-place save of the file waits for this read,
    // or this read for it, so that it sees one whole content. The status
    // comes after it, so that the size is that content's.
    *turn = posix::BeforeReadTurn();
    if (!posix::TakeReadTurn(fd)) {
        ::close(fd);
        if (why != nullptr) *why = ReadRefusal{ReadRefusal::kBusy, std::error_code()};
        return -1;
    }
    if (::fstat(fd, info) != 0) return ClosedAndRefused(fd, *turn, why, errno);
    if (!S_ISREG(info->st_mode)) {
        return ClosedAndRefused(fd, *turn, why, S_ISDIR(info->st_mode) ? EISDIR : EINVAL);
    }
    return fd;
}

FileHandle OpenExisting(const char* path, std::uint64_t* size, ReadRefusal* why) {
    struct stat info {};
    posix::ReadTurn turn{};
    const int fd = posix::OpenRegularForReading(path, &info, &turn, why);
    if (fd < 0) return InvalidHandle();
    if (info.st_size < 0) {
        ClosedAndRefused(fd, turn, why, EIO);
        return InvalidHandle();
    }
    // O_NONBLOCK stays set: a regular file's reads do not block, so it
    // changes nothing there, and clearing it would cost two more calls.
    // Should a file system refuse a read for it, ReadOnce clears it.
    File* file = new File;
    file->fd = fd;
    file->turn = turn;
    if (size != nullptr) *size = static_cast<std::uint64_t>(info.st_size);
    return posix::ToHandle(file);
}

bool ReadOnce(FileHandle handle, void* buffer, std::uint32_t count, std::uint32_t* read) {
    *read = 0;
    const File* file = FromHandle(handle);
    if (file == nullptr || file->replacing || (buffer == nullptr && count != 0)) return false;
    bool cleared = false;
    for (;;) {
        const ssize_t got = ::read(file->fd, buffer, count);
        if (got >= 0) {
            *read = static_cast<std::uint32_t>(got);
            return true;
        }
        if (errno == EINTR) continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && !cleared) {
            const int flags = ::fcntl(file->fd, F_GETFL);
            if (flags < 0 || ::fcntl(file->fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
            cleared = true;
            continue;
        }
        return false;
    }
}

bool CloseFile(FileHandle handle) {
    File* file = FromHandle(handle);
    if (file == nullptr) return false;
    if (file->replacing) {
        // Not the way to end a replace; dropping it keeps the target intact.
        AbortReplace(handle);
        return false;
    }
    const bool ok = posix::CloseReading(file->fd, file->turn) == 0;
    delete file;
    return ok;
}

bool RemoveFile(const char* path) { return path != nullptr && ::unlink(path) == 0; }

}  // namespace vevore::platform
