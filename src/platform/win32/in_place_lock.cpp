#include "platform/win32/in_place_lock.h"

#include "platform/platform.h"

namespace vevore::platform::win32 {
namespace {

// The locked byte, 2^63 - 2: past the end of any file.
constexpr DWORD kTurnByteLow = 0xFFFFFFFEu;
constexpr DWORD kTurnByteHigh = 0x7FFFFFFFu;

OVERLAPPED TurnByte() {
    OVERLAPPED at{};
    at.Offset = kTurnByteLow;
    at.OffsetHigh = kTurnByteHigh;
    return at;
}

// Takes the turn, napping between tries: a lock request that fails at once
// is the only kind a handle without overlapped input and output can make.
// A nap is the shortest the system gives, short beside a save or a load.
bool TakeTurn(HANDLE file, DWORD flags) {
    const ULONGLONG start = GetTickCount64();
    for (;;) {
        OVERLAPPED at = TurnByte();
        if (LockFileEx(file, flags | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at) != FALSE) return true;
        // No such locks here: the file is read and written as without turns.
        if (GetLastError() != ERROR_LOCK_VIOLATION) return true;
        if (GetTickCount64() - start >= kInPlaceTurnWaitMs) return false;
        Sleep(1);
    }
}

}  // namespace

bool TakeReadTurn(HANDLE file) { return TakeTurn(file, 0); }

bool TakeWriteTurn(HANDLE file) { return TakeTurn(file, LOCKFILE_EXCLUSIVE_LOCK); }

void EndWriteTurn(HANDLE file) {
    OVERLAPPED at = TurnByte();
    UnlockFileEx(file, 0, 1, 0, &at);
}

}  // namespace vevore::platform::win32
