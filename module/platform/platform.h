// The services the library takes from the operating system: files, code page
// conversion, local time and debug output. One implementation per platform
// (posix/, win32/); nothing outside this folder knows which one is built.
//
// Handles are opaque. Every handle that an Open* call returns is released
// by exactly one CloseFile, CommitReplace or AbortReplace.
#ifndef VEVORE_PLATFORM_PLATFORM_H
#define VEVORE_PLATFORM_PLATFORM_H

#include <cstdint>
#include <string>
#include <string_view>

namespace vevore::platform {

using FileHandle = void*;

// The value that no valid handle has, as the Windows file functions use it.
inline FileHandle InvalidHandle() { return reinterpret_cast<FileHandle>(~std::uintptr_t{0}); }

inline bool IsValid(FileHandle file) { return file != nullptr && file != InvalidHandle(); }

// --- Reading ---------------------------------------------------------------

// Opens an existing file for reading, shared with readers and writers.
// InvalidHandle() when it is missing or cannot be opened.
FileHandle OpenExisting(const char* path);

// Size of an open file in bytes; false when it cannot be read or does not fit
// in 32 bits.
bool FileSize(FileHandle file, std::uint32_t* size);

// Reads up to count bytes; *read receives how many were read.
bool ReadBytes(FileHandle file, void* buffer, std::uint32_t count, std::uint32_t* read);

// Reads a whole file into bytes; false when it cannot be opened or read.
bool ReadWholeFile(const char* path, std::string* bytes);

// --- Writing ---------------------------------------------------------------

// Starts replacing path crash-safely: the new content goes to a temporary
// file in the same folder (the final target of a symbolic link, which need
// not exist yet; the links stay), created exclusively with the permissions
// of the file it replaces, or 0666 less the umask for a new file. Writes are
// buffered. InvalidHandle() when the temporary file cannot be created, and
// for a target that exists but is no regular file (a folder, a device): a
// rename would destroy it rather than write into it.
FileHandle OpenReplace(const char* path);

// Appends count bytes. Nonzero for success; after a failure every later write
// and the commit fail too.
bool WriteBytes(FileHandle file, const void* data, std::uint32_t count);

// Flushes, syncs the data to disk (when durable), and renames the temporary
// file over the target; true only when the new file is in place. On failure
// the temporary file is removed and the target left as it was. Releases the
// handle either way. When durable the folder is synced too after the rename;
// a file system that cannot sync a folder does not fail the commit.
bool CommitReplace(FileHandle file, bool durable = true);

// Removes the temporary file and releases the handle; the target stays.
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
