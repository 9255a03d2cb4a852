// Whole-file reads on POSIX systems: opened as OpenExisting opens (without
// blocking, regular files only), and read with the descriptor as it is.
#include "platform/whole_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/posix_file.h"

namespace vevore::platform {

using posix::File;

FileHandle OpenForWholeRead(const char* path, std::uint64_t* size, ReadRefusal* why) {
    if (size == nullptr) return InvalidHandle();
    struct stat info {};
    const int fd = posix::OpenRegularForReading(path, &info, why);
    if (fd < 0) return InvalidHandle();
    if (info.st_size < 0) {
        ::close(fd);
        if (why != nullptr) {
            *why = ReadRefusal{ReadRefusal::kOther, std::make_error_code(std::errc::io_error)};
        }
        return InvalidHandle();
    }
    // O_NONBLOCK stays set: a regular file's reads do not block, so it
    // changes nothing there, and clearing it would cost two more calls.
    // Should a file system refuse a read for it, ReadOnce clears it.
    File* file = new File;
    file->fd = fd;
    *size = static_cast<std::uint64_t>(info.st_size);
    return posix::ToHandle(file);
}

bool ReadOnce(FileHandle handle, void* buffer, std::uint32_t count, std::uint32_t* read) {
    *read = 0;
    const File* file = posix::FromHandle(handle);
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

}  // namespace vevore::platform
