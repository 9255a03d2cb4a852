// What makes a replacement file the same file to its users: owner, group,
// mode and extended attributes, copied from the file it replaces.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "module/platform/posix/posix_file.h"

namespace vevore::platform::posix {
namespace {

// The first try of a listing or a value; most files have no attribute at
// all, and then one call with this room answers.
constexpr std::size_t kFirstRoom = 1024;

// Calls query(buffer, room) until the buffer is large enough, as the
// attribute calls want: they fail with ERANGE when it is not. The first try
// uses the stack, so that the common empty answer allocates nothing.
template <class Query>
bool QueryGrowing(Query query, std::string* out) {
    char first[kFirstRoom];
    ssize_t length = query(first, sizeof first);
    if (length >= 0) {
        out->assign(first, static_cast<std::size_t>(length));
        return true;
    }
    std::string buffer;
    while (errno == ERANGE) {
        const ssize_t needed = query(nullptr, 0);
        if (needed < 0) return false;
        buffer.resize(static_cast<std::size_t>(needed) + kFirstRoom);
        length = query(&buffer[0], buffer.size());
        if (length >= 0) {
            buffer.resize(static_cast<std::size_t>(length));
            out->swap(buffer);
            return true;
        }
    }
    return false;
}

// The names of a zero-separated attribute listing that a copy carries.
// Security labels (SELinux contexts, file capabilities) are left to the
// system: the policy labels a new file, and a capability must not survive a
// rewrite of the file.
std::vector<std::string> CopiedNames(const std::string& listing) {
    std::vector<std::string> names;
    for (std::size_t at = 0; at < listing.size();) {
        const std::size_t end = listing.find('\0', at);
        const std::size_t stop = end == std::string::npos ? listing.size() : end;
        std::string name = listing.substr(at, stop - at);
        if (!name.empty() && name.compare(0, 9, "security.") != 0) names.push_back(std::move(name));
        at = stop + 1;
    }
    return names;
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    for (const std::string& candidate : names) {
        if (candidate == name) return true;
    }
    return false;
}

bool CopyExtendedAttributes(const std::string& target, int fd) {
    std::string listing;
    if (!QueryGrowing([&](char* buffer, std::size_t room) {
            return ::listxattr(target.c_str(), buffer, room);
        }, &listing)) {
        // A file system without extended attributes has none to keep.
        return errno == ENOTSUP;
    }
    const std::vector<std::string> kept = CopiedNames(listing);
    for (const std::string& name : kept) {
        std::string value;
        if (!QueryGrowing([&](char* buffer, std::size_t room) {
                return ::getxattr(target.c_str(), name.c_str(), buffer, room);
            }, &value) ||
            ::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0) {
            return false;
        }
    }
    // A new file takes the folder's default ACL; the old file may have none.
    std::string inherited;
    if (!QueryGrowing([&](char* buffer, std::size_t room) {
            return ::flistxattr(fd, buffer, room);
        }, &inherited)) {
        return false;
    }
    for (const std::string& name : CopiedNames(inherited)) {
        if (!Contains(kept, name) && ::fremovexattr(fd, name.c_str()) != 0) return false;
    }
    return true;
}

// Gives fd the owner and group of the old file, where it has not got them
// already: a change of owner costs more than a look.
bool GiveOwner(int fd, const struct stat& info) {
    struct stat created {};
    if (::fstat(fd, &created) != 0) return false;
    if (created.st_uid == info.st_uid && created.st_gid == info.st_gid) return true;
    return ::fchown(fd, info.st_uid, info.st_gid) == 0;
}

}  // namespace

bool GiveIdentity(int fd, const std::string& target, const struct stat& info) {
    // The owner first: a change of owner clears the set-ID bits, which the
    // mode then restores; an ACL, last, sets the group bits of the mode from
    // its mask, as the old file has them.
    return GiveOwner(fd, info) && ::fchmod(fd, info.st_mode & 07777) == 0 &&
           CopyExtendedAttributes(target, fd);
}

}  // namespace vevore::platform::posix
