/*
 * Asks the kernel for the soft limit at each call, caching nothing.
 */
#include <sys/resource.h>

#include <cstdint>

#include "platform/posix/posix_file.h"

namespace vevore::platform::posix {

std::uint64_t FileSizeLimit() {
    struct rlimit limit {};
    // A failed query counts as unlimited, so it stops no save.
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return UINT64_MAX;
    }
    return static_cast<std::uint64_t>(limit.rlim_cur);
}

}  // namespace vevore::platform::posix
