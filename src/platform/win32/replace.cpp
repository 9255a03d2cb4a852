// Crash-safe replacement of a file: the new content is written to a fresh
// temporary file beside the target and put in its place in one step, so that
// a reader (or a crash) sees either the old file or the complete new one.
// An existing file is replaced with the system's replace service, which
// gives the new file the old one's attributes and security descriptor. A
// file with more than one name (the other names would keep the old
// content), a file the service may not rename, and a file in a folder that
// refuses new files are written in place instead (see platform.h).
#include <atomic>
#include <new>
#include <string>

#include "platform/platform.h"
#include "platform/win32/in_place.h"
#include "platform/win32/windows_api.h"

namespace vevore::platform {
namespace {

using win32::OpenInPlace;
using win32::Overwrite;

// Writes are gathered into blocks of this size before they reach the kernel.
constexpr std::size_t kWriteBlock = 64 * 1024;

// The attributes a new file can be created with that the old file's users
// see; the replace service merges them too, this keeps them where it does
// not.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// What an OpenReplace handle points to.
struct PendingReplace {
    HANDLE file = INVALID_HANDLE_VALUE;  // the temporary file, or the target in place
    std::string target;
    std::string temporary;  // empty when written in place
    bool existed = false;   // the target existed: replaced, not created
    bool inPlace = false;
    std::string pending;    // written by the caller, not yet by the kernel;
                            // in place, everything until the commit
    bool failed = false;    // a write failed; the commit will fail too
};

PendingReplace* FromHandle(FileHandle handle) {
    return IsValid(handle) ? static_cast<PendingReplace*>(handle) : nullptr;
}

bool WriteAll(HANDLE file, const char* data, std::size_t count) {
    while (count > 0) {
        const DWORD chunk = count > kMaxWritePiece ? kMaxWritePiece : static_cast<DWORD>(count);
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

// What the commit finds at the target, asking for the access a rename needs.
enum class TargetState {
    kReplaceable,  // one name, and it may be renamed
    kInPlace,      // more names (which a replacement would leave with the old
                   // content), or it may be written but not renamed
    kGone,         // removed since the replace began
    kBusy,         // open elsewhere without sharing, or unreadable
};

TargetState ProbeTarget(const std::string& target) {
    HANDLE file = CreateFileA(target.c_str(), DELETE | FILE_READ_ATTRIBUTES,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        switch (GetLastError()) {
            case ERROR_FILE_NOT_FOUND: return TargetState::kGone;
            case ERROR_ACCESS_DENIED: return TargetState::kInPlace;
            default: return TargetState::kBusy;
        }
    }
    BY_HANDLE_FILE_INFORMATION info;
    const bool known = GetFileInformationByHandle(file, &info) != FALSE;
    CloseHandle(file);
    if (!known) return TargetState::kBusy;
    return info.nNumberOfLinks > 1 ? TargetState::kInPlace : TargetState::kReplaceable;
}

// Creates the temporary file exclusively, beside the target (the target's
// full name with a suffix, so the folder is the same), trying a few names in
// case one is taken.
HANDLE CreateTemporary(const std::string& target, DWORD attributes, std::string* temporary) {
    static std::atomic<unsigned int> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = target + ".~" + std::to_string(GetCurrentProcessId()) + "-" +
                     std::to_string(++counter) + ".tmp";
        HANDLE file = CreateFileA(temporary->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  attributes, nullptr);
        if (file != INVALID_HANDLE_VALUE) return file;
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) break;
    }
    return INVALID_HANDLE_VALUE;
}

// Closes a file written in place; the result says what it holds: once the
// new content is in it and flushed, a failing close changes nothing of it.
// Without the flush, a close error may be the only word of a failed write.
bool CloseWritten(HANDLE file, bool written, bool durable) {
    const bool closed = CloseHandle(file) != FALSE;
    return written && (durable || closed);
}

// Copies the finished temporary file into the target in place: for a target
// the replace service may not rename or delete, although it may be written.
bool CopyInPlace(const std::string& temporary, const std::string& target, bool durable) {
    std::string content;
    if (!ReadWholeFile(temporary.c_str(), &content)) return false;
    HANDLE file = OpenInPlace(target);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool written = Overwrite(file, content.data(), content.size(), durable);
    return CloseWritten(file, written, durable);
}

bool MoveIntoPlace(const PendingReplace& replace) {
    return MoveFileExA(replace.temporary.c_str(), replace.target.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != FALSE;
}

// Writes the temporary file's content into the target and removes it.
bool MoveInPlace(const PendingReplace& replace, bool durable) {
    if (!CopyInPlace(replace.temporary, replace.target, durable)) return false;
    DeleteFileA(replace.temporary.c_str());
    return true;
}

// Puts the closed temporary file in the place of the existing target; true
// when the new content is there and the temporary file is gone. Sets
// *keepTemporary when the temporary file holds the only copy of the content.
bool ReplaceExisting(const PendingReplace& replace, bool durable, bool* keepTemporary) {
    switch (ProbeTarget(replace.target)) {
        case TargetState::kGone: return MoveIntoPlace(replace);
        case TargetState::kInPlace: return MoveInPlace(replace, durable);
        case TargetState::kBusy: return false;
        case TargetState::kReplaceable: break;
    }
    if (ReplaceFileA(replace.target.c_str(), replace.temporary.c_str(), nullptr, 0, nullptr,
                     nullptr) != FALSE) {
        return true;
    }
    switch (GetLastError()) {
        case ERROR_UNABLE_TO_MOVE_REPLACEMENT:
            // The old file is gone already; the new one must take its name,
            // and stays as the only copy of the content should that fail.
            *keepTemporary = !MoveIntoPlace(replace);
            return !*keepTemporary;
        case ERROR_FILE_NOT_FOUND:
            return MoveIntoPlace(replace);
        case ERROR_ACCESS_DENIED:
        case ERROR_UNABLE_TO_REMOVE_REPLACED:
            // Neither file was touched: the service may not rename the file
            // or merge its security, but the file may still be written.
            return MoveInPlace(replace, durable);
        default:
            return false;
    }
}

void Discard(PendingReplace* replace) {
    if (replace->file != INVALID_HANDLE_VALUE) CloseHandle(replace->file);
    if (!replace->inPlace) DeleteFileA(replace->temporary.c_str());
    delete replace;
}

FileHandle StartInPlace(PendingReplace* replace) {
    replace->inPlace = true;
    replace->file = OpenInPlace(replace->target);
    if (replace->file == INVALID_HANDLE_VALUE) {
        delete replace;
        return InvalidHandle();
    }
    return replace;
}

bool CommitInPlace(PendingReplace* replace, bool durable) {
    const bool written =
        !replace->failed &&
        Overwrite(replace->file, replace->pending.data(), replace->pending.size(), durable);
    const bool ok = CloseWritten(replace->file, written, durable);
    delete replace;
    return ok;
}

bool HoldInPlace(PendingReplace& replace, const char* bytes, std::uint32_t count) {
    try {
        replace.pending.append(bytes, count);
    } catch (const std::bad_alloc&) {
        replace.failed = true;
    }
    return !replace.failed;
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
    replace->existed = attributes != INVALID_FILE_ATTRIBUTES;
    const DWORD kept = replace->existed ? attributes & kKeptAttributes : 0;
    replace->file = CreateTemporary(replace->target, kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL,
                                    &replace->temporary);
    if (replace->file == INVALID_HANDLE_VALUE) {
        // A folder that refuses new files may still hold a writable file.
        if (replace->existed && GetLastError() == ERROR_ACCESS_DENIED) return StartInPlace(replace);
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
    if (replace->inPlace) return HoldInPlace(*replace, bytes, count);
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
    if (replace->inPlace) return CommitInPlace(replace, durable);
    bool ok = FlushPending(*replace);
    if (ok && durable) ok = FlushFileBuffers(replace->file) != FALSE;
    ok = CloseHandle(replace->file) != FALSE && ok;
    replace->file = INVALID_HANDLE_VALUE;
    bool keepTemporary = false;
    if (ok && replace->existed) {
        ok = ReplaceExisting(*replace, durable, &keepTemporary);
    } else if (ok) {
        ok = MoveIntoPlace(*replace);
    }
    if (ok || keepTemporary) {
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
