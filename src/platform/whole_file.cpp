// ReadWholeFile, alike on every platform: built on the file functions of
// platform.h.
#include <string>

#include "platform/platform.h"

namespace vevore::platform {

bool ReadWholeFile(const char* path, std::string* bytes) {
    if (bytes == nullptr) return false;
    std::uint64_t size = 0;
    const FileHandle file = OpenExisting(path, &size);
    if (!IsValid(file)) return false;
    std::string content;
    // The size is only where the reading starts: the file is read to its
    // end, which may have moved since.
    if (size <= content.max_size()) content.reserve(static_cast<std::size_t>(size));
    char chunk[65536];
    bool ok = true;
    for (;;) {
        std::uint32_t got = 0;
        if (!ReadBytes(file, chunk, sizeof chunk, &got)) {
            ok = false;
            break;
        }
        content.append(chunk, got);
        if (got < sizeof chunk) break;
    }
    CloseFile(file);
    if (ok) bytes->swap(content);
    return ok;
}

}  // namespace vevore::platform
