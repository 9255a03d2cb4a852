// Writing an existing file in place: the fallback of a replace for a file
// that the replace service may not replace, or that has other names (see
// OpenReplace).
#ifndef VEVORE_PLATFORM_WIN32_IN_PLACE_H
#define VEVORE_PLATFORM_WIN32_IN_PLACE_H

#include <cstddef>
#include <string>

#include "platform/win32/windows_api.h"

namespace vevore::platform::win32 {

// Opens the existing target for writing in place, without cutting it, and
// for reading its old content; INVALID_HANDLE_VALUE when it cannot be
// opened so.
HANDLE OpenInPlace(const std::string& target);

// Overwrites the file (from OpenInPlace) with size bytes, cuts it to that
// length and, when durable, flushes it to disk, holding the writer's turn
// (in_place_lock.h) meanwhile. False, with the old content and length kept,
// when there is no room, when the turn does not come, or when a write fails
// (the old content is written back); not crash-safe.
bool Overwrite(HANDLE file, const char* data, std::size_t size, bool durable);

}  // namespace vevore::platform::win32

#endif
