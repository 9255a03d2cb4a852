// Where a write of a name lands. The Windows replace opens, replaces and
// moves files by the name it is given and leaves reparse points (symbolic
// links, junctions) to the system, which applies its own rules to them: no
// hop is followed here, so the name is the target.
#include <cerrno>
#include <string>

#include "platform/platform.h"

namespace vevore::platform {

WriteTarget ResolveWriteTarget(const char* path, std::string* target) {
    if (path == nullptr || path[0] == '\0') {
        errno = ENOENT;
        return WriteTarget::kUnresolved;
    }
    *target = path;
    return WriteTarget::kFound;
}

}  // namespace vevore::platform
