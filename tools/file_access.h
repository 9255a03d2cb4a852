// The few file operations the tool does itself: reading its input whole,
// telling why a file cannot be read or written, and writing standard output.
// Loading and saving profiles is left to the library.
#ifndef VEVORE_TOOLS_FILE_ACCESS_H
#define VEVORE_TOOLS_FILE_ACCESS_H

#include <cstddef>
#include <string>

namespace vevore_tool {

// The name that stands for standard input (when read) or standard output
// (when written).
inline bool IsStandardStream(const std::string& name) { return name == "-"; }

// What reading a file gave.
enum class ReadStatus { kRead, kMissing };

// The most an input may hold: 2 GiB.
constexpr unsigned long long kMaxInputBytes = 1ull << 31;

// Reads the whole file, or standard input for "-", into bytes: a regular
// file or a pipe (also a named one, and /dev/fd/N of a process
// substitution); standard input whatever it is. A regular file is read
// holding a reader's turn, as the library's loads read it, so that a save
// that writes it in place meanwhile is waited for (a bounded time). Returns
// kMissing only for a file that does not exist; throws ToolError (file
// error) for one that exists but cannot be read, one that such a save still
// writes after the wait, a folder, a device, and an input larger than
// kMaxInputBytes.
ReadStatus ReadInput(const std::string& name, std::string* bytes);

// ReadInput, but of a regular file larger than count bytes only the first
// count are read, and *whole is then false; every other input is read whole.
ReadStatus ReadInputStart(const std::string& name, std::size_t count, std::string* bytes,
                          bool* whole);

// True when path leads to a regular file, which can be read more than once.
bool IsRegularFile(const std::string& path);

// True when the file exists and may not be written: no write permission for
// anyone, or none for this process. Checked before a file is replaced, since
// a replace by rename would otherwise go through.
bool IsReadOnlyFile(const std::string& path);

// A short reason why a file could not be created or replaced, looked up after
// the fact: a missing folder, a folder without write permission, or a
// general failure.
std::string DescribeWriteFailure(const std::string& path);

// The folder a path names its file in: "." for a bare name, "/" at the root.
std::string FolderOf(const std::string& path);

// Writes bytes to standard output; throws ToolError when that fails.
void WriteStandardOutput(const std::string& bytes);

// The size of a file in bytes, or -1 when it does not exist.
long long FileSizeOrMinusOne(const std::string& path);

}  // namespace vevore_tool

#endif
