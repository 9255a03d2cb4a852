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

// Reads everything from an open stream; false (with errno) on a read error.
bool ReadAll(std::FILE* stream, std::string* bytes) {
    char chunk[65536];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) bytes->append(chunk, got);
    return std::ferror(stream) == 0;
}

std::string FolderOf(const std::string& path) {
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

ReadStatus ReadInput(const std::string& name, std::string* bytes) {
    bytes->clear();
    if (IsStandardStream(name)) {
        if (!ReadAll(stdin, bytes)) {
            throw ToolError(kExitFileError, "-", ReasonForErrno(errno));
        }
        return ReadStatus::kRead;
    }
    std::FILE* file = std::fopen(name.c_str(), "rb");
    if (file == nullptr) {
        if (errno == ENOENT) return ReadStatus::kMissing;
        throw ToolError(kExitFileError, name, ReasonForErrno(errno));
    }
    bool ok = ReadAll(file, bytes);
    int error = errno;
    std::fclose(file);
    if (!ok) throw ToolError(kExitFileError, name, ReasonForErrno(error));
    return ReadStatus::kRead;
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
