#include "file_access.h"

#include <vevore/file_read.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "tool_error.h"

namespace vevore_tool {
namespace {

std::string ReasonForErrno(int error) {
    switch (error) {
        case ENOENT:
            return "no such file";
        case EACCES:
            return "permission denied";
        case EISDIR:
            return "is a directory";
        default:
            return std::string("cannot read: ") + std::strerror(error);
    }
}

// Reads everything from fd, but no more than kMaxInputBytes; false (with
// errno) on a read error, *too_large when there was more. The buffer is
// sized once from the file's size (0 for a pipe), one byte more so that the
// end shows without a second allocation.
bool ReadAll(int fd, std::string* bytes, bool* too_large) {
    struct stat info;
    std::size_t hint = 0;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        hint = static_cast<std::size_t>(std::min<unsigned long long>(
            static_cast<unsigned long long>(info.st_size), kMaxInputBytes));
    }
    *too_large = false;
    std::size_t used = 0;
    // The spare byte lets a file of 100000 bytes leave room in a buffer of 100001, so the next
    // read asks for 1 byte and gets 0. Pipes and small files start at 65536 bytes.
    bytes->resize(std::max<std::size_t>(hint + 1, 65536));
    for (;;) {
        if (used == bytes->size()) {
            // The buffer grows to at most kMaxInputBytes + 1, so a full one of that size proves
            // the input is over the limit, and an endless pipe stops here.
            if (used > kMaxInputBytes) break;
            bytes->resize(static_cast<std::size_t>(
                std::min<unsigned long long>(used * 2ull, kMaxInputBytes + 1)));
        }
        ssize_t got = ::read(fd, &(*bytes)[used], bytes->size() - used);
        // A signal came before any data did, so nothing is lost by reading again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    *too_large = used > kMaxInputBytes;
    // Cuts off the unused tail, and the one byte over the limit when the input was too large.
    bytes->resize(std::min<unsigned long long>(used, kMaxInputBytes));
    return true;
}

std::string TooLarge() { return "larger than 2 GiB; not reading it"; }

// Reads a regular file as the library's loads read it, holding a reader's
// turn: a save that writes the file in place waits for this read, or this
// read for it. Only the first count bytes when there are more.
ReadStatus ReadRegularFile(const std::string& name, std::size_t count, std::string* bytes,
                           bool* whole) {
    const std::size_t most = static_cast<std::size_t>(
        std::min<unsigned long long>(count, kMaxInputBytes));
    vevore::FileRead read = vevore::ReadFileStart(name, most);
    switch (read.status) {
        case vevore::FileReadStatus::kRead:
            break;
        case vevore::FileReadStatus::kMissing:
            return ReadStatus::kMissing;
        case vevore::FileReadStatus::kBusy:
            throw ToolError(kExitFileError, name, "locked by a save in progress");
        case vevore::FileReadStatus::kFailed:
            throw ToolError(kExitFileError, name, ReasonForErrno(read.error.value()));
    }
    if (!read.whole && most == kMaxInputBytes) throw ToolError(kExitFileError, name, TooLarge());
    *whole = read.whole;
    *bytes = std::move(read.bytes);
    return ReadStatus::kRead;
}

}  // namespace

std::string FolderOf(const std::string& path) {
    // "/a/b.ini" gives "/a", "b.ini" gives "." and "/b.ini" gives "/", where cutting at the slash
    // would leave an empty name.
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

ReadStatus ReadInput(const std::string& name, std::string* bytes) {
    // Not looked at afterwards: a regular file above this count is refused for its size before it
    // is read.
    bool whole;
    return ReadInputStart(name, kMaxInputBytes, bytes, &whole);
}

ReadStatus ReadInputStart(const std::string& name, std::size_t count, std::string* bytes,
                          bool* whole) {
    bytes->clear();
    *whole = true;
    bool too_large = false;
    if (IsStandardStream(name)) {
        if (!ReadAll(STDIN_FILENO, bytes, &too_large)) {
            throw ToolError(kExitFileError, "-", ReasonForErrno(errno));
        }
        if (too_large) throw ToolError(kExitFileError, "-", TooLarge());
        return ReadStatus::kRead;
    }
    // Told before opening: opening a device can already act on it.
    struct stat info;
    if (::stat(name.c_str(), &info) != 0) {
        if (errno == ENOENT) return ReadStatus::kMissing;
        throw ToolError(kExitFileError, name, ReasonForErrno(errno));
    }
    if (S_ISDIR(info.st_mode)) throw ToolError(kExitFileError, name, ReasonForErrno(EISDIR));
    if (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) {
        throw ToolError(kExitFileError, name, "not a regular file or a pipe");
    }
    if (S_ISREG(info.st_mode)) return ReadRegularFile(name, count, bytes, whole);
    int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) return ReadStatus::kMissing;
        throw ToolError(kExitFileError, name, ReasonForErrno(errno));
    }
    const bool ok = ReadAll(fd, bytes, &too_large);
    int error = errno;
    ::close(fd);
    if (!ok) throw ToolError(kExitFileError, name, ReasonForErrno(error));
    if (too_large) throw ToolError(kExitFileError, name, TooLarge());
    return ReadStatus::kRead;
}

bool IsRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsReadOnlyFile(const std::string& path) {
    struct stat info;
    // A file that cannot be looked up, a missing one included, does not count as read-only.
    if (::stat(path.c_str(), &info) != 0) return false;
    // The mode bits count even for root, who would pass access(): a file that
    // nobody may write is meant to stay as it is.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0;
}

std::string DescribeWriteFailure(const std::string& path) {
    // The folder is checked before the path itself, and the first check that fails gives the
    // reason.
    std::string folder = FolderOf(path);
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0) return "cannot write: no such folder";
    if (!S_ISDIR(info.st_mode)) return "cannot write: not in a folder";
    if (::access(folder.c_str(), W_OK) != 0) return "cannot write: permission denied";
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return "is a directory";
    return "cannot write the file";
}

void WriteStandardOutput(const std::string& bytes) {
    // stdout is buffered, so a full disk or a closed pipe may show only at the flush.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0) {
        throw ToolError(kExitFileError, "-", "cannot write standard output");
    }
}

long long FileSizeOrMinusOne(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return -1;
    return static_cast<long long>(info.st_size);
}

}  // namespace vevore_tool
