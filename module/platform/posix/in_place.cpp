// Writing an existing file in place: the fallback of a replace for a file
// whose identity a replacement file could not keep (see OpenReplace).
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <limits>
#include <string>

#include "module/platform/posix/posix_file.h"

namespace vevore::platform::posix {

int OpenInPlace(const std::string& target) {
    // No O_TRUNC: until the commit writes it, the file keeps its content.
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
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
    return ::lseek(fd, 0, SEEK_SET) == 0 && WriteAll(fd, data, size) &&
           ::ftruncate(fd, static_cast<off_t>(size)) == 0 && (!durable || ::fsync(fd) == 0);
}

}  // namespace vevore::platform::posix
