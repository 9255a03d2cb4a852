// Turns between the reads of a file and the saves that overwrite it in
// place, so that a read sees the old content or the new one, never a part
// of each: a save that writes a file in place holds the writer's turn while
// it writes, the library's reads hold a reader's turn while they read. A
// save through the replace service needs no turn.
//
// A turn is a byte range lock (LockFileEx) of one byte far past any
// content, so that it keeps nobody from reading or writing the content
// itself. Such a lock belongs to the handle: closing the handle ends a
// reader's turn.
#ifndef VEVORE_PLATFORM_WIN32_IN_PLACE_LOCK_H
#define VEVORE_PLATFORM_WIN32_IN_PLACE_LOCK_H

#include "platform/win32/windows_api.h"

namespace vevore::platform::win32 {

// Takes a reader's turn on file (open for reading), waiting at most
// kInPlaceTurnWaitMs for an in-place save of the file to end. True when
// the turn is held, and also where none can be (a file system without such
// locks); false when a save still writes the file after the wait.
bool TakeReadTurn(HANDLE file);

// Takes the writer's turn on file, waiting at most kInPlaceTurnWaitMs for
// the reads and the other in-place save of the file to end. True when held
// (or when none can be); false when the file was still being read or
// written after the wait.
bool TakeWriteTurn(HANDLE file);

// Ends the turn that TakeWriteTurn took, before the handle is closed (the
// system ends it at the close only in its own time).
void EndWriteTurn(HANDLE file);

}  // namespace vevore::platform::win32

#endif
