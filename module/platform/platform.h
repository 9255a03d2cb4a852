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
// file in the same folder (the final target of a symbolic link), created
// exclusively with the permissions of the file it replaces. Writes may be
// buffered. InvalidHandle() when the temporary file cannot be created.
FileHandle OpenReplace(const char* path);

// Appends count bytes. Nonzero for success; after a failure every later write
// and the commit fail too.
bool WriteBytes(FileHandle file, const void* data, std::uint32_t count);

// Flushes, syncs the data to disk (when durable), and renames the temporary
// file over the target; true only when the new file is in place. On failure
// the temporary file is removed and the target left as it was. Releases the
// handle either way.
bool CommitReplace(FileHandle file, bool durable = true);

// Removes the temporary file and releases the handle; the target stays.
void AbortReplace(FileHandle file);

// Closes a handle from OpenExisting.
bool CloseFile(FileHandle file);

// Deletes a file; false when it did not exist or could not be removed.
bool RemoveFile(const char* path);

// --- Code page conversion ----------------------------------------------------

// ANSI code page text (the selected code page) to UTF-16 code units. A byte
// sequence that is not a character of the code page becomes "?"; never fails.
std::u16string AnsiToUtf16(std::string_view text);

// UTF-16 code units to the ANSI code page. A character the code page cannot
// hold, and a lone surrogate, become "?"; never fails.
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
