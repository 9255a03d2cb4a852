// An exclusive advisory lock of a file for one read-modify-write: taken
// before the file is read, held until its replacement is in place, so that
// two edits of one file run one after the other instead of one undoing the
// other.
//
// The lock is flock(2) on a descriptor of the file itself (the final target
// of a symbolic link). flock rather than classic POSIX record locks: it
// belongs to the open file, not to the process, so the library's own opens
// and closes of the same file cannot drop it; and rather than open file
// description record locks (F_OFD_SETLKW), which would do as well, because
// it locks the whole file without byte ranges and is the lock flock(1) takes
// (a script that holds it, though, must not run the tool on the same file,
// which would wait for that very lock). Readers take no such lock: a save
// replaces the file by a rename, or writes it in place holding the
// library's writer's turn, which a reader's turn waits for (see
// ReadInput), so a reader sees the old file or the new one, whole.
//
// A save replaces the file, so a lock can end up on the replaced one: after
// locking, the name must still lead to the locked file (same device and
// inode), or the lock is taken again on what the name now leads to.
//
// A file that does not exist yet is created empty (O_CREAT | O_EXCL) and
// locked, so that two processes creating it take turns too; an empty file
// counts as new wherever the tool reads one. When the lock is released while
// the name still leads to that empty file, because the command failed before
// anything was saved, the file is removed again.
#ifndef VEVORE_TOOLS_FILE_LOCK_H
#define VEVORE_TOOLS_FILE_LOCK_H

#include <string>

namespace vevore_tool {

enum class IfLockedFileMissing { kCreate, kSkip };

class FileLock {
public:
    // Locks path, waiting at most wait_seconds for another holder to let go
    // (0: try once). kSkip leaves a missing file alone and holds no lock.
    // Throws ToolError: file error "locked by another process" after the
    // wait, or when the file cannot be opened or created.
    FileLock(const std::string& path, double wait_seconds, IfLockedFileMissing if_missing);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    void RemoveIfStillCreatedEmpty();

    std::string path_;  // the final target of the name given
    int fd_ = -1;
    bool created_ = false;
};

// The file a name finally leads to, following symbolic links (also to a
// target that does not exist yet); the name itself when it is no link.
std::string FinalTarget(const std::string& path);

}  // namespace vevore_tool

#endif
