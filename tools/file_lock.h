// An exclusive advisory lock of a file for one read-modify-write: taken
// before the file is read, held until its replacement is in place, so that
// two edits of one file run one after the other instead of one undoing the
// other.
//
// The lock is flock(2) on a descriptor of the file itself (the final target
// of a symbolic link, following the links a save follows: see
// vevore::ResolveSaveTarget; another user's link in a shared sticky folder
// is refused). flock rather than classic POSIX record locks:
// it belongs to the open file, not to the process, so the library's own
// opens and closes of the same file cannot drop it; and rather than open
// file description record locks (F_OFD_SETLKW), which would do as well,
// because it locks the whole file without byte ranges and is the lock
// flock(1) takes (a script that holds it, though, must not run the tool on
// the same file, which would wait for that very lock). Readers take no
// such lock: a save replaces the file by a rename, or writes it in place
// holding the library's writer's turn, which a reader's turn waits for (see
// ReadInput), so a reader sees the old file or the new one, whole.
//
// A save replaces the file, and a deployment may switch a link the name
// leads through (ln -sfn), so a lock can end up on a file the name no
// longer leads to: after locking, the name as given must still lead to the
// locked file (same device and inode), or the lock is taken again on what
// the name now leads to.
//
// A file that does not exist yet is created empty (O_CREAT | O_EXCL) and
// locked, so that two processes creating it take turns too; an empty file
// counts as new wherever the tool reads one. When the lock is released
// before anything was saved (the command failed), the file is removed again,
// but only while it is this lock's own: still at the name and still empty.
// Since another program may save over the name at any moment, the file is
// first renamed to a name of this process beside it, and what that rename
// took is removed only when it is this lock's file; anything else is renamed
// back (the name is then missing for that moment), or, should a newer file
// have taken the name meanwhile, stays beside it as .NAME.PID.vevore-removed.
// A file the lock did not create is never removed.
#ifndef VEVORE_TOOLS_FILE_LOCK_H
#define VEVORE_TOOLS_FILE_LOCK_H

#include <string>

namespace vevore_tool {

enum class IfLockedFileMissing { kCreate, kSkip };

class FileLock {
public:
    // Locks the file name leads to, waiting at most wait_seconds for another
    // holder to let go (0: try once). kSkip leaves a missing file alone and
    // holds no lock. Throws ToolError (file error): "locked by another
    // process" after the wait, and for a name that leads through a link a
    // save would not follow.
    FileLock(const std::string& name, double wait_seconds, IfLockedFileMissing if_missing);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

private:
    void RemoveCreatedFile();

    std::string path_;  // the locked file: the name given, its links followed
    int fd_ = -1;
    bool created_ = false;
};

}  // namespace vevore_tool

#endif
