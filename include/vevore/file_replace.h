// Replacing a file with new bytes, with the guarantees of the library's
// saves (see the README's Guarantees): never left half-written, the old file
// kept on any failure short of a crash, the new file given the old one's
// identity (owner, group, mode, extended attributes and ACLs; on Windows its
// attributes and security descriptor), written in place where a replacement
// cannot keep that identity (then taking turns with the library's reads),
// and never through a symbolic link that another user planted in a shared
// sticky folder.
//
// Failures are results, never exceptions; only an allocation failure
// propagates as std::bad_alloc. Thread-safety: safe from any thread; two
// replaces of one file at the same time end with one of the two contents
// (a host that must not lose an update locks the file itself, as the
// vevore tool does).
#ifndef VEVORE_FILE_REPLACE_H
#define VEVORE_FILE_REPLACE_H

#include <string>
#include <string_view>
#include <vector>

#include "vevore/export.h"

namespace vevore {

enum class SaveTargetKind {
    kFound,        // path is the file a replace of the name writes (it need not exist)
    kForeignLink,  // the name leads through a link a replace does not follow
    kUnresolved,   // a link that cannot be read, too many links, an empty name, ...
};

struct SaveTarget {
    SaveTargetKind kind = SaveTargetKind::kUnresolved;
    std::string path;  // kFound
};

// The file that ReplaceFileContent(name), and every save of the library to
// name, writes: on Linux the end of name's chain of symbolic links (the links
// stay), following no link that lies in a sticky folder everyone may write
// (such as /tmp) and belongs to neither the caller (the effective user) nor
// the folder's owner, the rule of the kernel's protected_symlinks, whatever
// the system's setting. On Windows the system follows reparse points
// itself, and path is name. For a host that follows the links itself, to
// lock the file a save will write, say.
VEVORE_API SaveTarget ResolveSaveTarget(std::string_view name);

// Replaces the file name with the pieces, written in order (the unchanged
// runs of an edit can be given as views into the bytes read, with the
// changed text between them: see byte_splice.h), synced to disk before it is
// put in place. Creates the file when it does not exist (0666 less the umask
// on Linux). True only when the complete new file is in place; false leaves
// the old file as it was: a name that leads through a link another user
// planted in a sticky folder, a folder or device at the name, a file that
// may not be written, a name holding a zero byte, a full disk or an I/O
// error. (Not named ReplaceFile: windows.h makes that name a macro.)
VEVORE_API bool ReplaceFileContent(std::string_view name,
                                   const std::vector<std::string_view>& pieces);

}  // namespace vevore

#endif
