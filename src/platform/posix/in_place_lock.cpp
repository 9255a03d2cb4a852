#include "platform/posix/in_place_lock.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <limits>

#include "platform/platform.h"
#include "platform/posix/fork_count.h"

namespace vevore::platform::posix {
namespace {

// The locked byte: past the end of any file, where no content is and no
// other program's range lock is likely to sit alone.
constexpr off_t kTurnByte = std::numeric_limits<off_t>::max() - 1;

struct flock TurnLock(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kTurnByte;
    lock.l_len = 1;
    return lock;  // l_pid stays 0, as open file description locks require
}

// What stands in the way of a lock of this type now.
enum class Blocker {
    kNothing,  // let go since the try: try again
    kTurn,     // a turn of this library: that one byte, held by an open
               // file (l_pid -1) rather than by a process
    kOther,    // someone else's lock: not waited for; the file is read or
               // written as without turns
};

Blocker FindBlocker(int fd, short type) {
    struct flock found = TurnLock(type);
    if (::fcntl(fd, F_OFD_GETLK, &found) != 0) return Blocker::kOther;
    if (found.l_type == F_UNLCK) return Blocker::kNothing;
    const bool turn = found.l_pid == -1 && found.l_start == kTurnByte && found.l_len == 1;
    return turn ? Blocker::kTurn : Blocker::kOther;
}

std::int64_t NowMs() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void Nap(long microseconds) {
    struct timespec nap {0, microseconds * 1000};
    ::nanosleep(&nap, nullptr);
}

// Takes the turn, napping between tries: a lock request cannot wait for a
// bounded time by itself. The naps grow to a millisecond, short beside an
// in-place save or a load, so that a waiter finds the gap between two turns
// of others.
bool TakeTurn(int fd, short type) {
    std::int64_t deadline = -1;
    long nap = 100;
    for (;;) {
        struct flock lock = TurnLock(type);
        if (::fcntl(fd, F_OFD_SETLK, &lock) == 0) return true;
        if (errno == EINTR) continue;
        // No such locks here (an old kernel, a file system without them):
        // the file is read and written as it was before turns.
        if (errno != EAGAIN && errno != EACCES) return true;
        const Blocker blocker = FindBlocker(fd, type);
        if (blocker == Blocker::kOther) return true;
        const std::int64_t now = NowMs();
        if (deadline < 0) deadline = now + kInPlaceTurnWaitMs;
        if (now >= deadline) return false;
        if (blocker == Blocker::kNothing) continue;
        Nap(nap);
        nap = nap * 2 < 1000 ? nap * 2 : 1000;
    }
}

void EndTurn(int fd) {
    struct flock lock = TurnLock(F_UNLCK);
    ::fcntl(fd, F_OFD_SETLK, &lock);
}

}  // namespace

bool TakeReadTurn(int fd) { return TakeTurn(fd, F_RDLCK); }

bool TakeWriteTurn(int fd) { return TakeTurn(fd, F_WRLCK); }

void EndWriteTurn(int fd) { EndTurn(fd); }

ReadTurn BeforeReadTurn() { return ReadTurn{ForkCount()}; }

int CloseReading(int fd, ReadTurn turn) { return CloseAfterForks(fd, turn.forks, EndTurn); }

}  // namespace vevore::platform::posix
