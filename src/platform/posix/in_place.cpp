// Writing an existing file in place: the fallback of a replace for a file
// whose identity a replacement file could not keep (see OpenReplace).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "platform/in_place_overwrite.h"
#include "platform/posix/in_place_lock.h"
#include "platform/posix/posix_file.h"

namespace vevore::platform::posix {
namespace {

// The steps of an overwrite on a descriptor.
class DescriptorFile final : public InPlaceFile {
public:
    explicit DescriptorFile(int fd) : fd_(fd) {}

    bool Reserve(std::uint64_t size) override {
        if (size == 0) return true;
        // FALLOC_FL_KEEP_SIZE: the room is taken, the length stays, so the
        // file reads as before should the save fail now.
        for (;;) {
            if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size)) == 0) return true;
            if (errno == EINTR) continue;
            // A file system that cannot reserve: the part past the old end,
            // written first, takes the room instead.
            return errno == EOPNOTSUPP || errno == ENOSYS;
        }
    }

    bool WriteAt(std::uint64_t offset, const char* data, std::size_t count) override {
        while (count > 0) {
            const ssize_t written = ::pwrite(fd_, data, count, static_cast<off_t>(offset));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return false;
            data += written;
            offset += static_cast<std::uint64_t>(written);
            count -= static_cast<std::size_t>(written);
        }
        return true;
    }

    bool SetLength(std::uint64_t size) override {
        return ::ftruncate(fd_, static_cast<off_t>(size)) == 0;
    }

    bool Sync() override { return ::fsync(fd_) == 0; }

private:
    int fd_;
};

// The file's whole content, read from its start.
bool ReadContent(int fd, std::string* content) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || info.st_size < 0) return false;
    try {
        content->resize(static_cast<std::size_t>(info.st_size));
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t done = 0;
    while (done < content->size()) {
        const ssize_t got = ::pread(fd, &(*content)[done], content->size() - done,
                                    static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    content->resize(done);
    return true;
}

// Whether the process may write a file of this many bytes (see
// FileSizeLimit). It must allow the old length too, which writing the old
// content back would need.
bool WithinSizeLimit(std::uint64_t size) {
    if (size <= FileSizeLimit()) return true;
    errno = EFBIG;
    return false;
}

}  // namespace

int OpenInPlace(const std::string& target) {
    // No O_TRUNC: until the commit writes it, the file keeps its content.
    // Read too: the old content is kept to be written back after a failure.
    const int fd = ::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

bool Overwrite(int fd, const char* data, std::size_t size, bool durable) {
    if (size > static_cast<std::size_t>(std::numeric_limits<off_t>::max())) return false;
    if (!TakeWriteTurn(fd)) return false;
    std::string old;
    bool ok = ReadContent(fd, &old) && WithinSizeLimit(old.size() > size ? old.size() : size);
    if (ok) {
        DescriptorFile file(fd);
        ok = OverwriteKeepingOld(file, old, std::string_view(data, size), durable);
    }
    EndWriteTurn(fd);
    return ok;
}

}  // namespace vevore::platform::posix
