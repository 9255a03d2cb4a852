// Whole-file reads on Windows: the file functions of files.cpp, whose
// open and size query are one call each already.
#include "platform/whole_read.h"

namespace vevore::platform {

FileHandle OpenForWholeRead(const char* path, std::uint64_t* size, ReadRefusal* why) {
    if (size == nullptr) return InvalidHandle();
    const FileHandle file = OpenExisting(path, why);
    if (!IsValid(file)) return InvalidHandle();
    std::uint32_t small = 0;
    if (!FileSize(file, &small)) {
        CloseFile(file);
        // 4 GiB or more: no load takes such a file
        if (why != nullptr) {
            *why = ReadRefusal{ReadRefusal::kOther,
                               std::make_error_code(std::errc::file_too_large)};
        }
        return InvalidHandle();
    }
    *size = small;
    return file;
}

bool ReadOnce(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* read) {
    return ReadBytes(file, buffer, count, read);
}

}  // namespace vevore::platform
