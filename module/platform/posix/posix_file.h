// The object behind a FileHandle on POSIX systems. Private to this folder.
#ifndef VEVORE_PLATFORM_POSIX_FILE_H
#define VEVORE_PLATFORM_POSIX_FILE_H

#include <cstddef>
#include <memory>
#include <string>

#include "module/platform/platform.h"

namespace vevore::platform::posix {

// A file open for reading (OpenExisting), or the temporary file of a
// replace in progress (OpenReplace).
struct File {
    int fd = -1;

    // Only for a replace: where the content goes now and where it ends up.
    bool replacing = false;
    std::string tempPath;
    std::string targetPath;
    std::unique_ptr<char[]> buffer;  // pending bytes of WriteBytes
    std::size_t buffered = 0;
    bool failed = false;  // sticky: a failed write fails everything after it
};

inline File* FromHandle(FileHandle handle) {
    return IsValid(handle) ? static_cast<File*>(handle) : nullptr;
}

inline FileHandle ToHandle(File* file) { return file; }

// Writes all count bytes, retrying after interruptions and short writes.
bool WriteAll(int fd, const char* data, std::size_t count);

}  // namespace vevore::platform::posix

#endif
