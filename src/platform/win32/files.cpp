// Reading, closing and deleting files with the kernel's file functions.
#include <string>

#include "platform/platform.h"
#include "platform/win32/in_place_lock.h"
#include "platform/win32/windows_api.h"

namespace vevore::platform {

namespace {

// Fills *why, when given, for a failure with the system's error; returns
// the invalid handle.
FileHandle Refused(ReadRefusal* why, DWORD error) {
    if (why != nullptr) {
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        why->cause = missing ? ReadRefusal::kMissing : ReadRefusal::kOther;
        why->error = std::error_code(static_cast<int>(error), std::system_category());
    }
    return InvalidHandle();
}

}  // namespace

FileHandle OpenExisting(const char* path, ReadRefusal* why) {
    if (path == nullptr) return Refused(why, ERROR_INVALID_PARAMETER);
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return Refused(why, GetLastError());
    // The reader's turn: an in-place save of the file waits for this read,
    // or this read for it, so that it sees one whole content.
    if (!win32::TakeReadTurn(file)) {
        CloseHandle(file);
        if (why != nullptr) *why = ReadRefusal{ReadRefusal::kBusy, std::error_code()};
        return InvalidHandle();
    }
    return static_cast<FileHandle>(file);
}

bool FileSize(FileHandle file, std::uint32_t* size) {
    if (!IsValid(file) || size == nullptr) return false;
    DWORD high = 0;
    DWORD low = GetFileSize(static_cast<HANDLE>(file), &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return false;
    if (high != 0) return false;
    *size = low;
    return true;
}

bool ReadBytes(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* read) {
    DWORD done = 0;
    const bool ok = IsValid(file) &&
                    ReadFile(static_cast<HANDLE>(file), buffer, count, &done, nullptr) != FALSE;
    if (read != nullptr) *read = done;
    return ok;
}

bool ReadWholeFile(const char* path, std::string* bytes) {
    if (bytes == nullptr) return false;
    FileHandle file = OpenExisting(path);
    if (!IsValid(file)) return false;
    std::uint32_t size = 0;
    bool ok = FileSize(file, &size);
    std::string content;
    if (ok) {
        content.resize(size);
        std::uint32_t filled = 0;
        // ReadFile may return fewer bytes than asked; 0 bytes means the end.
        while (ok && filled < size) {
            std::uint32_t got = 0;
            ok = ReadBytes(file, &content[filled], size - filled, &got);
            if (got == 0) break;
            filled += got;
        }
        content.resize(filled);
    }
    CloseFile(file);
    if (ok) bytes->swap(content);
    return ok;
}

bool CloseFile(FileHandle file) {
    return IsValid(file) && CloseHandle(static_cast<HANDLE>(file)) != FALSE;
}

bool RemoveFile(const char* path) {
    return path != nullptr && DeleteFileA(path) != FALSE;
}

}  // namespace vevore::platform
