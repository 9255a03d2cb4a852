// Reading a file as the library's loads read it: holding a reader's turn, so
// that a save of this library that writes the file in place (see the README's
// Guarantees) is waited for, at most 5 seconds, and the bytes read are one
// whole content, the old one or the new one. A save by rename never changes
// a file that is being read.
//
// Failures are results (FileRead::status), never exceptions; only an
// allocation failure propagates as std::bad_alloc. Thread-safety: safe from
// any thread.
#ifndef VEVORE_FILE_READ_H
#define VEVORE_FILE_READ_H

#include <cstddef>
#include <string>
#include <string_view>
#include <system_error>

#include "vevore/export.h"

namespace vevore {

enum class FileReadStatus {
    kRead,     // bytes holds what was read
    kMissing,  // no such file (or folder on the way)
    kBusy,     // an in-place save still wrote the file after the wait
    kFailed,   // anything else: see error
};

struct FileRead {
    FileReadStatus status = FileReadStatus::kFailed;
    std::string bytes;     // kRead: the file's first bytes, at most as many as asked for
    bool whole = false;    // kRead: bytes is the whole file (it ended there)
    std::error_code error; // kMissing, kFailed: the system's reason, for a message
};

// Reads the first most bytes of the regular file path (fewer when it is
// shorter), or all of it when it holds no more. A folder, a pipe or a device
// is refused (kFailed), as the loads refuse them; so is a name holding a zero
// byte. On the 32-bit Windows build a file of 4 GiB or more is refused.
VEVORE_API FileRead ReadFileStart(std::string_view path, std::size_t most);

}  // namespace vevore

#endif
