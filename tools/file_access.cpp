#include "file_access.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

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

// Reads everything from an open stream, but no more than kMaxInputBytes;
// false (with errno) on a read error, *too_large when there was more.
bool ReadAll(std::FILE* stream, std::string* bytes, bool* too_large) {
    char chunk[65536];
    std::size_t got;
    *too_large = false;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
        if (bytes->size() + got > kMaxInputBytes) {
            *too_large = true;
            return true;
        }
        bytes->append(chunk, got);
    }
    return std::ferror(stream) == 0;
}

std::string TooLarge() { return "larger than 2 GiB; not reading it"; }

std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

ReadStatus ReadInput(const std::string& name, std::string* bytes) {
    bytes->clear();
    bool too_large = false;
    if (IsStandardStream(name)) {
        if (!ReadAll(stdin, bytes, &too_large)) {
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
    if (S_ISREG(info.st_mode) && static_cast<unsigned long long>(info.st_size) > kMaxInputBytes) {
        throw ToolError(kExitFileError, name, TooLarge());
    }
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
        if (errno == ENOENT) return ReadStatus::kMissing;
        throw ToolError(kExitFileError, name, ReasonForErrno(errno));
    }
    bool ok = ReadAll(file, bytes, &too_large);
    int error = errno;
    std::fclose(file);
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
    if (::stat(path.c_str(), &info) != 0) return false;
    // The mode bits count even for root, who would pass access(): a file that
    // nobody may write is meant to stay as it is.
    if ((info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return true;
    return ::access(path.c_str(), W_OK) != 0;
}

std::string DescribeWriteFailure(const std::string& path) {
    std::string folder = FolderOf(path);
    struct stat info;
    if (::stat(folder.c_str(), &info) != 0) return "cannot write: no such folder";
    if (!S_ISDIR(info.st_mode)) return "cannot write: not in a folder";
    if (::access(folder.c_str(), W_OK) != 0) return "cannot write: permission denied";
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return "is a directory";
    return "cannot write the file";
}

void WriteStandardOutput(const std::string& bytes) {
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
