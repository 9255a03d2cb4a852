// Crash-safe replacement of a file: the new content is written to a fresh
// temporary file beside the target and moved over it in one step, so that a
// reader (or a crash) sees either the old file or the complete new one.
#include <atomic>
#include <cstring>
#include <string>

#include "module/platform/platform.h"
#include "module/platform/win32/windows_api.h"

namespace vevore::platform {
namespace {

// Writes are gathered into blocks of this size before they reach the kernel.
constexpr std::size_t kWriteBlock = 64 * 1024;

// What an OpenReplace handle points to.
struct PendingReplace {
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string target;
    std::string temporary;
    std::string pending;    // written by the caller, not yet by the kernel
    bool failed = false;    // a write failed; the commit will fail too
};

PendingReplace* FromHandle(FileHandle handle) {
    return IsValid(handle) ? static_cast<PendingReplace*>(handle) : nullptr;
}

bool WriteAll(HANDLE file, const char* data, std::size_t count) {
    while (count > 0) {
        const DWORD chunk = count > 0x40000000u ? 0x40000000u : static_cast<DWORD>(count);
        DWORD written = 0;
        if (WriteFile(file, data, chunk, &written, nullptr) == FALSE || written == 0) return false;
        data += written;
        count -= written;
    }
    return true;
}

bool FlushPending(PendingReplace& replace) {
    if (!replace.failed && !replace.pending.empty()) {
        replace.failed = !WriteAll(replace.file, replace.pending.data(), replace.pending.size());
    }
    replace.pending.clear();
    return !replace.failed;
}

// Creates the temporary file exclusively, beside the target (the target's
// full name with a suffix, so the folder is the same), trying a few names in
// case one is taken.
HANDLE CreateTemporary(const std::string& target, std::string* temporary) {
    static std::atomic<unsigned int> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = target + ".~" + std::to_string(GetCurrentProcessId()) + "-" +
                     std::to_string(++counter) + ".tmp";
        HANDLE file = CreateFileA(temporary->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

void Discard(PendingReplace* replace) {
    if (replace->file != INVALID_HANDLE_VALUE) CloseHandle(replace->file);
    DeleteFileA(replace->temporary.c_str());
    delete replace;
}

}  // namespace

FileHandle OpenReplace(const char* path) {
    if (path == nullptr || *path == '\0') return InvalidHandle();
    // A folder cannot be replaced by a file, and a read-only file is not the
    // caller's to replace: refused before anything is written.
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES &&
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0) {
        return InvalidHandle();
    }
    auto* replace = new PendingReplace;
    replace->target = path;
    replace->file = CreateTemporary(replace->target, &replace->temporary);
    if (replace->file == INVALID_HANDLE_VALUE) {
        delete replace;
        return InvalidHandle();
    }
    return replace;
}

bool WriteBytes(FileHandle handle, const void* data, std::uint32_t count) {
    PendingReplace* replace = FromHandle(handle);
    if (replace == nullptr || replace->failed) return false;
    if (count == 0) return true;
    if (data == nullptr) {
        replace->failed = true;
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    if (replace->pending.size() + count <= kWriteBlock) {
        replace->pending.append(bytes, count);
        return true;
    }
    if (!FlushPending(*replace)) return false;
    if (count >= kWriteBlock) {
        replace->failed = !WriteAll(replace->file, bytes, count);
        return !replace->failed;
    }
    replace->pending.append(bytes, count);
    return true;
}

bool CommitReplace(FileHandle handle, bool durable) {
    PendingReplace* replace = FromHandle(handle);
    if (replace == nullptr) return false;
    bool ok = FlushPending(*replace);
    if (ok && durable) ok = FlushFileBuffers(replace->file) != FALSE;
    ok = CloseHandle(replace->file) != FALSE && ok;
    replace->file = INVALID_HANDLE_VALUE;
    if (ok) {
        ok = MoveFileExA(replace->temporary.c_str(), replace->target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
    }
    if (ok) {
        delete replace;
    } else {
        Discard(replace);
    }
    return ok;
}

void AbortReplace(FileHandle handle) {
    PendingReplace* replace = FromHandle(handle);
    if (replace != nullptr) Discard(replace);
}

}  // namespace vevore::platform
