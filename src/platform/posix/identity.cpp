// What makes a replacement file the same file to its users: owner, group,
// mode and extended attributes, copied from the file it replaces.
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/posix_file.h"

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

struct Attribute {
    std::string name, value;
};

// The attributes of target that a copy carries, with their values; false
// when they cannot be read. *supported is false on a file system without
// extended attributes, which has none to keep.
bool ReadAttributes(const std::string& target, std::vector<Attribute>* attributes,
                    bool* supported) {
    std::string listing;
    if (!QueryGrowing([&](char* buffer, std::size_t room) {
            return ::listxattr(target.c_str(), buffer, room);
        }, &listing)) {
        *supported = false;
        return errno == ENOTSUP;
    }
    for (std::string& name : CopiedNames(listing)) {
        Attribute attribute{std::move(name), std::string()};
        if (!QueryGrowing([&](char* buffer, std::size_t room) {
                return ::getxattr(target.c_str(), attribute.name.c_str(), buffer, room);
            }, &attribute.value)) {
            return false;
        }
        attributes->push_back(std::move(attribute));
    }
    return true;
}

// Whether the kernel takes permissions from the attribute: the system
// namespace holds the ACLs. The user and trusted ones admit nobody.
bool Admits(const std::string& name) { return name.compare(0, 7, "system.") == 0; }

// Sets the attributes that admit someone (admitting) or those that do not.
bool SetAttributes(int fd, const std::vector<Attribute>& attributes, bool admitting) {
    for (const Attribute& attribute : attributes) {
        if (Admits(attribute.name) == admitting &&
            ::fsetxattr(fd, attribute.name.c_str(), attribute.value.data(), attribute.value.size(),
                        0) != 0) {
            return false;
        }
    }
    return true;
}

// Removes what fd inherited and the old file lacks: a new file takes the
// folder's default ACL, which the old file may not have.
bool RemoveInherited(int fd, const std::vector<Attribute>& kept) {
    std::string inherited;
    if (!QueryGrowing([&](char* buffer, std::size_t room) {
            return ::flistxattr(fd, buffer, room);
        }, &inherited)) {
        return false;
    }
    for (const std::string& name : CopiedNames(inherited)) {
        bool keep = false;
        for (const Attribute& attribute : kept) keep = keep || attribute.name == name;
        if (!keep && ::fremovexattr(fd, name.c_str()) != 0) return false;
    }
    return true;
}

// Gives fd the owner and group of the old file, where it has not got them
// already: a change of owner costs more than a look. As created, the file
// admits only its owner, to read and write; before it is given to another
// owner, or when the old file's owner may not do both, it is closed to all
// but the privileged.
bool GiveOwner(int fd, const struct stat& info, const std::function<bool(bool)>& step) {
    struct stat created {};
    if (::fstat(fd, &created) != 0) return false;
    constexpr mode_t kCreatedOwnerBits = S_IRUSR | S_IWUSR;
    const bool sameOwner = created.st_uid == info.st_uid;
    if ((!sameOwner || (info.st_mode & kCreatedOwnerBits) != kCreatedOwnerBits) &&
        !step(::fchmod(fd, 0) == 0)) {
        return false;
    }
    if (sameOwner && created.st_gid == info.st_gid) return true;
    return ::fchown(fd, info.st_uid, info.st_gid) == 0;
}

}  // namespace

bool GiveIdentity(int fd, const std::string& target, const struct stat& info,
                  const IdentityStepSeen& seen) {
    std::vector<Attribute> attributes;
    bool supported = true;
    if (!ReadAttributes(target, &attributes, &supported)) return false;
    const std::function<bool(bool)> step = [&](bool done) {
        if (done && seen) seen();
        return done;
    };
    // The file is open to whoever its permissions admit, from the start: no
    // step may admit anyone the old file does not. The attributes that admit
    // nobody go first, while the file is still the saver's alone (a user
    // attribute needs write permission); then it is given away (see
    // GiveOwner), gets the old ACL (or loses the one it inherited, which the
    // mode it was created with masks), and last the mode, which restores
    // the set-ID bits that a change of owner clears and sets the ACL's mask
    // from its group bits, as the old file has them.
    return step(SetAttributes(fd, attributes, false)) && step(GiveOwner(fd, info, step)) &&
           step(SetAttributes(fd, attributes, true) &&
                (!supported || RemoveInherited(fd, attributes))) &&
           step(::fchmod(fd, info.st_mode & 07777) == 0);
}

}  // namespace vevore::platform::posix
