// Reading a regular file to its end in the fewest system calls, for the
// loads that read a whole file: one open, one status query, and reads that
// each return what one call gives.
//
// The handles are those of platform.h: ReadOnce takes one from
// OpenForWholeRead, CloseFile releases it.
//
// Thread-safety: as the file functions of platform.h.
#ifndef VEVORE_PLATFORM_WHOLE_READ_H
#define VEVORE_PLATFORM_WHOLE_READ_H

#include <cstdint>

#include "platform/platform.h"

namespace vevore::platform {

// Opens an existing file for reading as OpenExisting does (refusing what it
// refuses) and gives its size at the time, *size; InvalidHandle() when it
// cannot be opened, with *why as OpenExisting gives it. The size is what the
// file held then: it may grow or shrink while it is read.
FileHandle OpenForWholeRead(const char* path, std::uint64_t* size, ReadRefusal* why = nullptr);

// One read of up to count bytes into buffer; *read receives how many, 0 at
// the end of the file. Fewer than count is no sign of the end. False when
// the read fails.
bool ReadOnce(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* read);

}  // namespace vevore::platform

#endif
