// Reading, closing and deleting files with the kernel's file functions.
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

// The file's size in 64 bits into *size; true, asking nothing, when size is
// null. False, with the system's error set, when it cannot be had.
bool SizeOf(HANDLE file, std::uint64_t* size) {
    if (size == nullptr) return true;
    LARGE_INTEGER length{};
    if (GetFileSizeEx(file, &length) == FALSE) return false;
    if (length.QuadPart < 0) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    *size = static_cast<std::uint64_t>(length.QuadPart);
    return true;
}

}  // namespace

FileHandle OpenExisting(const char* path, std::uint64_t* size, ReadRefusal* why) {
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
    if (!SizeOf(file, size)) {
        const DWORD error = GetLastError();
        CloseHandle(file);
        return Refused(why, error);
    }
    return static_cast<FileHandle>(file);
}

bool ReadOnce(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* read) {
    DWORD done = 0;
    const bool ok = IsValid(file) &&
                    ReadFile(static_cast<HANDLE>(file), buffer, count, &done, nullptr) != FALSE;
    *read = done;
    return ok;
}

bool CloseFile(FileHandle file) {
    return IsValid(file) && CloseHandle(static_cast<HANDLE>(file)) != FALSE;
}

bool RemoveFile(const char* path) {
    return path != nullptr && DeleteFileA(path) != FALSE;
}

}  // namespace vevore::platform
