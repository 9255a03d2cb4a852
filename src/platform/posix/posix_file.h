// The object behind a FileHandle on POSIX systems, and the routines the
// files of this folder share. Private to this folder.
#ifndef VEVORE_PLATFORM_POSIX_POSIX_FILE_H
#define VEVORE_PLATFORM_POSIX_POSIX_FILE_H

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"
#include "platform/posix/in_place_lock.h"

namespace vevore::platform::posix {

// A file open for reading (OpenExisting), or a replace in progress
// (OpenReplace): either a temporary file that is renamed over the target, or
// the target itself, written in place at the commit.
struct File {
    int fd = -1;
    ReadTurn turn{};  // read handles: their reader's turn (in_place_lock.h)

    // Only for a replace.
    bool replacing = false;
    bool inPlace = false;   // fd is the target; the content waits in held
    std::string tempPath;   // empty when written in place
    std::string targetPath;
    std::unique_ptr<char[]> buffer;  // pending bytes of WriteBytes (temporary file)
    std::size_t buffered = 0;
    std::string held;       // everything written so far (in place)
    bool failed = false;    // sticky: a failed write fails everything after it
    std::uint64_t written = 0;  // to the temporary file
    std::uint64_t sizeLimit = UINT64_MAX;  // FileSizeLimit() as the replace began
};

inline File* FromHandle(FileHandle handle) {
    return IsValid(handle) ? static_cast<File*>(handle) : nullptr;
}

inline FileHandle ToHandle(File* file) { return file; }

// The largest file the process may write (RLIMIT_FSIZE), UINT64_MAX for
// any. A write past it raises SIGXFSZ, which ends the process by default:
// a writer asks first.
std::uint64_t FileSizeLimit();

// Writes all count bytes, retrying after interruptions and short writes.
bool WriteAll(int fd, const char* data, std::size_t count);

// Opens path for reading without blocking and returns the descriptor, its
// status in *info, holding a reader's turn (in_place_lock.h, noted in
// *turn) until it is closed with CloseReading; the status is taken once the turn is held, so its size is that of
// the content the reads see. -1 (nothing left open) unless it is a regular
// file, or when an in-place save still writes it after the wait, with *why
// (when given) telling which. O_NONBLOCK stays set.
int OpenRegularForReading(const char* path, struct stat* info, ReadTurn* turn,
                          ReadRefusal* why = nullptr);

// ResolveWriteTarget, also giving the target's lstat status in *info and
// whether it exists.
WriteTarget ResolveTarget(const char* path, std::string* target, struct stat* info, bool* exists);

// Called after each step of GiveIdentity, for a test to look at the file.
using IdentityStepSeen = std::function<void()>;

// Gives the freshly created file fd the identity of the file target that it
// is to replace, described by info: owner and group, mode, and extended
// attributes (POSIX ACLs are some), with any that fd inherited and target
// lacks removed. False when some part cannot be given, for example the
// owner of another user's file: then a replacement would change the file.
bool GiveIdentity(int fd, const std::string& target, const struct stat& info,
                  const IdentityStepSeen& seen = IdentityStepSeen());

// Opens the existing regular file target for writing in place, without
// cutting it, and for reading its old content; -1 when it cannot be opened
// so.
int OpenInPlace(const std::string& target);

// Overwrites the file fd (from OpenInPlace) with size bytes, cuts it to
// that length and, when durable, syncs it, holding the writer's turn
// (in_place_lock.h) meanwhile. False, with the old content and length kept,
// when the room or the file size limit does not allow both lengths, when
// the turn does not come, or when a write fails (the old content is written
// back); not crash-safe.
bool Overwrite(int fd, const char* data, std::size_t size, bool durable);

}  // namespace vevore::platform::posix

#endif
