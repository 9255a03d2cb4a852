// The services the library takes from the operating system: files, code page
// conversion, local time and debug output. One implementation per platform
// (posix/, win32/); nothing outside this folder knows which one is built.
//
// Handles are opaque. Every handle that an Open* call returns is released
// by exactly one CloseFile, CommitReplace or AbortReplace.
#ifndef VEVORE_PLATFORM_PLATFORM_H
#define VEVORE_PLATFORM_PLATFORM_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>

namespace vevore::platform {

using FileHandle = void*;

// The value that no valid handle has, as the Windows file functions use it.
inline FileHandle InvalidHandle() { return reinterpret_cast<FileHandle>(~std::uintptr_t{0}); }

inline bool IsValid(FileHandle file) { return file != nullptr && file != InvalidHandle(); }

// --- Reading ---------------------------------------------------------------

// The longest that a read waits for an in-place save of its file to end,
// and an in-place save for the reads of its file (see OpenReplace).
constexpr unsigned kInPlaceTurnWaitMs = 5000;

// Why an open for reading gave InvalidHandle().
struct ReadRefusal {
    enum Cause { kMissing, kBusy, kOther };
    Cause cause = kOther;
    std::error_code error;  // kMissing, kOther: the system's reason (errno, GetLastError)
};

// Opens an existing regular file for reading, shared with readers and
// writers. Until the handle is closed, no save of this library overwrites
// the file in place (a save that replaces it by a rename may; the handle
// keeps the old file), so what it reads is one whole content. An in-place
// save that is writing the file now is waited for, at most
// kInPlaceTurnWaitMs. *size, when size is given, receives the file's size at
// the time, in 64 bits on every build: the file may grow or shrink while it
// is read. InvalidHandle() when it is missing, is no regular file (a folder,
// a pipe, a device) or cannot be opened, or when that save has not ended
// after the wait (kBusy); then *why, when given, tells which.
FileHandle OpenExisting(const char* path, std::uint64_t* size = nullptr,
                        ReadRefusal* why = nullptr);

// One read of up to count bytes into buffer, with one call of the system;
// *read receives how many, 0 at the end of the file. Fewer than count is no
// sign of the end. False when the read fails.
bool ReadOnce(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* read);

// Reads count bytes, or what is left when the file ends before, with as many
// ReadOnce calls as it takes; *read receives how many. False when a read
// fails.
inline bool ReadBytes(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* read) {
    char* const out = static_cast<char*>(buffer);
    *read = 0;
    while (*read < count) {
        std::uint32_t got = 0;
        if (!ReadOnce(file, out + *read, count - *read, &got)) return false;
        if (got == 0) break;
        *read += got;
    }
    return true;
}

// Whether size bytes can be counted in this build's memory (std::size_t): a
// 32-bit build cannot hold a file of 4 GiB or more, whole or read piece by
// piece into one profile, and the loads refuse such a file rather than
// count it short.
constexpr bool FitsInMemory(std::uint64_t size) {
    return size <= std::numeric_limits<std::size_t>::max();
}

// Reads a whole file into bytes, to its end even if it grew since it was
// opened; false, leaving bytes as they were, when it cannot be opened or
// read.
bool ReadWholeFile(const char* path, std::string* bytes);

// --- Writing ---------------------------------------------------------------

// What ResolveWriteTarget found.
enum class WriteTarget {
    kFound,        // *target is the file a write changes (it need not exist)
    kForeignLink,  // a link that may not be followed (see below); errno EACCES
    kUnresolved,   // a link that cannot be read, too many links (ELOOP), ...
};

// The file that writing to path changes: on POSIX systems the end of its
// chain of symbolic links, which need not exist yet. A link in a sticky
// folder that everyone may write (such as /tmp) is followed only when it
// belongs to the caller (the effective user) or to the folder's owner, the
// rule of the kernel's protected_symlinks, applied whatever the system's
// setting says: another user may have planted it there. OpenReplace
// resolves its path so; a caller that follows links itself for a write
// (to lock the file, say) uses this to follow the same ones. On Windows
// the system follows reparse points itself, and *target is path.
WriteTarget ResolveWriteTarget(const char* path, std::string* target);

// Starts replacing path. The new content normally goes to a temporary file
// in the same folder (the final target of a symbolic link, which need not
// exist yet; the links stay), created exclusively, and is renamed over the
// target at the commit, so that a crash leaves the old file or the new one.
// The replacement keeps the old file's identity: on POSIX systems its owner
// and group, its mode and its extended attributes, POSIX ACLs included (a
// new file gets 0666 less the umask); on Windows its attributes and security
// descriptor, through the system's replace service.
//
// Where a replacement file cannot have that identity, the existing file is
// written in place instead: when it has more than one hard link, when the
// folder refuses a new file (no write permission), on POSIX systems when
// its owner or group cannot be given to a new file (another user's file,
// which in a sticky folder may not be renamed over either) or its extended
// attributes cannot be copied, and on Windows when the replace service may
// not rename it. The file then changes only at the commit (the content
// waits in memory or in the temporary file), which overwrites it, cuts it
// to the new length and syncs it, while no handle of OpenExisting is open
// on it: the commit waits for those reads, at most kInPlaceTurnWaitMs, and
// they for it. The commit takes the room for the new content before it
// overwrites the first old byte, and on POSIX systems asks the process's
// file size limit first, which must allow the old length and the new; a
// write that fails after that writes the old content back. So a save in
// place that fails for any reason short of a crash (a full disk, the size
// limit, an I/O error) leaves the old file as it was, its bytes and its
// length; only a crash during the commit leaves a damaged file. A file to
// be written in place that the caller may write but not read is refused:
// its old content could not be kept.
//
// Writes are buffered. InvalidHandle() when neither way can start; always
// for a target that exists but is no regular file (a folder, a device: a
// rename would destroy it rather than write into it), for an existing file
// the caller may not open for writing, and for a path whose links
// ResolveWriteTarget does not follow (nothing is written or created then).
FileHandle OpenReplace(const char* path);

// Appends count bytes. Nonzero for success; after a failure every later write
// and the commit fail too.
bool WriteBytes(FileHandle file, const void* data, std::uint32_t count);

// The most that WriteAllBytes hands to one WriteBytes call.
constexpr std::uint32_t kMaxWritePiece = std::uint32_t{1} << 30;

// A function that writes one piece, as WriteBytes does.
using PieceWriter = bool (*)(FileHandle file, const void* data, std::uint32_t count);

// Writes count bytes with as many calls of write as it takes, each of at most
// maxPiece bytes; stops at the first failure and returns false.
inline bool WriteInPieces(FileHandle file, const void* data, std::size_t count,
                          std::uint32_t maxPiece, PieceWriter write) {
    const char* bytes = static_cast<const char*>(data);
    while (count > 0) {
        const std::uint32_t piece = count < maxPiece ? static_cast<std::uint32_t>(count) : maxPiece;
        if (!write(file, bytes, piece)) return false;
        bytes += piece;
        count -= piece;
    }
    return true;
}

// Appends count bytes of any size: no size is cut to the 32 bits of one
// WriteBytes call.
inline bool WriteAllBytes(FileHandle file, const void* data, std::size_t count) {
    return WriteInPieces(file, data, count, kMaxWritePiece, &WriteBytes);
}

// Flushes and syncs the data to disk (when durable), then puts the new
// content in place: renames the temporary file over the target or, for a
// file written in place, overwrites it and cuts it to length (see
// OpenReplace). True only when the new content is whole in the file. On
// failure the target stays as it was: a failed write before that step, or a
// failed rename, removes the temporary file; a failed overwrite (no room,
// the size limit, an I/O error, reads that did not end in time) keeps or
// restores the old content. Releases the handle either way. When durable
// the folder is synced too after a rename; a file system that cannot sync a
// folder does not fail the commit.
bool CommitReplace(FileHandle file, bool durable = true);

// Removes the temporary file (or drops the held content) and releases the
// handle; the target stays as it was.
void AbortReplace(FileHandle file);

// Closes a handle from OpenExisting. Given an OpenReplace handle, it aborts
// the replace and returns false.
bool CloseFile(FileHandle file);

// Deletes a file; false when it did not exist or could not be removed.
bool RemoveFile(const char* path);

// --- Code page conversion ----------------------------------------------------

// ANSI code page text (the selected code page) to UTF-16 code units. Each
// byte that starts no character of the code page (an invalid or cut-off
// sequence) becomes one "?", and conversion resumes at the next byte, so a
// stray lead byte cannot swallow the quote or line end after it. Never
// fails. Both conversions are safe to call from several threads.
std::u16string AnsiToUtf16(std::string_view text);

// UTF-16 code units to the ANSI code page. A character the code page cannot
// hold (one unit or a surrogate pair), and a lone surrogate, become one "?";
// never fails.
std::string Utf16ToAnsi(std::u16string_view text);

// --- Time and debug output ---------------------------------------------------

struct LocalTime {
    int year, month, day, hour, minute, second, milliseconds;
};

LocalTime GetLocalTime();

// The folder separator of the platform's paths.
char PathSeparator();

// The default debug sink: OutputDebugStringA on Windows; elsewhere standard
// error, but only while a debugger is attached.
void DefaultDebugOutput(const char* text);

}  // namespace vevore::platform

#endif
