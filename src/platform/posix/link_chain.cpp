// Following the symbolic links of a name that is about to be written. The
// library follows them itself (a rename would replace the link instead of
// its target), so the kernel's protection of sticky folders never sees
// these hops: the same rule is applied here, on every system setting. In a
// sticky folder that everyone may write (/tmp), a link is followed only
// when it belongs to the follower or to the folder's owner; any other user
// could have planted it there to point a privileged or unsuspecting save
// at a file of their choosing.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/platform.h"
#include "platform/posix/posix_file.h"

namespace vevore::platform {
namespace {

// Symbolic links followed before giving up, as the kernel does.
constexpr int kMaxLinkHops = 40;

// The folder part of path with its trailing separator, "" for a bare name.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool ReadLinkAt(int folder, const char* name, std::string* target) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(folder, name, &buffer[0], buffer.size());
        if (length < 0) return false;
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            target->swap(buffer);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Whether the kernel's rule lets the caller follow a link owned by
// linkOwner in the folder described by folder.
bool MayFollow(const struct stat& folder, uid_t linkOwner) {
    constexpr mode_t kSharedSticky = S_ISVTX | S_IWOTH;
    if ((folder.st_mode & kSharedSticky) != kSharedSticky) return true;
    return linkOwner == ::geteuid() || linkOwner == folder.st_uid;
}

enum class Hop { kFollowed, kNotALink, kForeign, kFailed };

// Reads the link path names into *link, looking at the link and its folder
// through one descriptor of that folder, so that both belong to the same
// folder whatever is renamed meanwhile.
Hop ReadFollowableLink(const std::string& path, std::string* link) {
    const std::string folderPath = FolderOf(path);
    const std::string name = path.substr(folderPath.size());
    const int folder = ::open(folderPath.empty() ? "." : folderPath.c_str(),
                              O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return Hop::kFailed;
    struct stat folderInfo {}, linkInfo {};
    Hop hop = Hop::kFailed;
    if (::fstat(folder, &folderInfo) == 0 &&
        ::fstatat(folder, name.c_str(), &linkInfo, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISLNK(linkInfo.st_mode)) {
            hop = Hop::kNotALink;
        } else if (!MayFollow(folderInfo, linkInfo.st_uid)) {
            hop = Hop::kForeign;
        } else if (ReadLinkAt(folder, name.c_str(), link) && !link->empty()) {
            hop = Hop::kFollowed;
        }
    }
    const int error = errno;
    ::close(folder);
    errno = error;
    return hop;
}

}  // namespace

WriteTarget posix::ResolveTarget(const char* path, std::string* target, struct stat* info,
                                 bool* exists) {
    std::string current = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        if (::lstat(current.c_str(), info) != 0) {
            if (errno != ENOENT) return WriteTarget::kUnresolved;
            *exists = false;
            target->swap(current);
            return WriteTarget::kFound;
        }
        if (!S_ISLNK(info->st_mode)) {
            *exists = true;
            target->swap(current);
            return WriteTarget::kFound;
        }
        std::string link;
        switch (ReadFollowableLink(current, &link)) {
            case Hop::kFollowed:
                current = link[0] == '/' ? link : FolderOf(current) + link;
                break;
            case Hop::kNotALink:
                break;  // replaced since the look: looked at again
            case Hop::kForeign:
                errno = EACCES;
                return WriteTarget::kForeignLink;
            case Hop::kFailed:
                return WriteTarget::kUnresolved;
        }
    }
    errno = ELOOP;
    return WriteTarget::kUnresolved;
}

WriteTarget ResolveWriteTarget(const char* path, std::string* target) {
    struct stat info {};
    bool exists = false;
    if (path == nullptr || path[0] == '\0') {
        errno = ENOENT;
        return WriteTarget::kUnresolved;
    }
    return posix::ResolveTarget(path, target, &info, &exists);
}

}  // namespace vevore::platform
