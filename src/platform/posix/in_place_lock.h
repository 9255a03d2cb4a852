// Turns between the reads of a file and the saves that overwrite it in
// place, so that a read sees the old content or the new one, never a part
// of each. A save that writes a file in place holds the writer's turn while
// it writes; the library's reads (and the tool's) hold a reader's turn while
// they read. A save by rename needs no turn: it never changes a file that a
// reader has open.
//
// A turn is an open file description lock (F_OFD_SETLK) of one byte far past
// any content. Such a lock belongs to the open file, not to the process, so
// two threads take turns as two processes do, and closing another
// descriptor of the file drops none; it is independent of flock(2), which
// the tool holds for a whole edit; and a lock that only this library takes
// (that exact byte, by an open file) is told apart from a host's own record
// locks, which a turn does not wait for. Closing the descriptor ends a
// reader's turn (see CloseReading for forks).
#ifndef VEVORE_PLATFORM_POSIX_IN_PLACE_LOCK_H
#define VEVORE_PLATFORM_POSIX_IN_PLACE_LOCK_H

namespace vevore::platform::posix {

// Takes a reader's turn on fd (open for reading), waiting at most
// kInPlaceTurnWaitMs for an in-place save of the file to end. True when
// the turn is held, and also where none can be (a file system without such
// locks, a lock that is not this library's); false when a save still
// writes the file after the wait.
bool TakeReadTurn(int fd);

// Takes the writer's turn on fd (open for writing), waiting at most
// kInPlaceTurnWaitMs for the reads and the other in-place save of the file
// to end. True when held (or when none can be, as above); false when the
// file was still being read or written after the wait.
bool TakeWriteTurn(int fd);

// Ends the turn that TakeWriteTurn took, before the descriptor is closed:
// a copy of the descriptor in a forked child would keep it otherwise.
void EndWriteTurn(int fd);

// What a reader notes before it takes its turn, to end it as it closes.
struct ReadTurn {
    unsigned forks;  // fork_count.h
};

// Notes the forks so far, before TakeReadTurn.
ReadTurn BeforeReadTurn();

// Closes fd, which holds the reader's turn noted in turn, and returns
// close's result. Closing ends the turn unless a child forked since holds a
// copy of the descriptor, which would keep it for as long as the child
// lives: then the turn is ended first. (A plain end before every close
// would cost each load a system call.)
int CloseReading(int fd, ReadTurn turn);

}  // namespace vevore::platform::posix

#endif
