#include "platform/posix/fork_count.h"

#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace vevore::platform::posix {
namespace {

std::atomic<unsigned> g_forks{0};

// Held shared by each close that looks at the count, and exclusively across
// a fork, which so waits for those closes. A waiting fork goes first: the
// closes of a busy host cannot keep it waiting.
pthread_rwlock_t g_forkGate = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;

void BeforeFork() { ::pthread_rwlock_wrlock(&g_forkGate); }

void AfterForkInParent() {
    g_forks.fetch_add(1, std::memory_order_relaxed);
    ::pthread_rwlock_unlock(&g_forkGate);
}

// The child has one thread, the one that forked: a fresh gate serves it.
void AfterForkInChild() {
    g_forks.fetch_add(1, std::memory_order_relaxed);
    const pthread_rwlock_t fresh = PTHREAD_RWLOCK_WRITER_NONRECURSIVE_INITIALIZER_NP;
    std::memcpy(&g_forkGate, &fresh, sizeof fresh);
}

bool Counting() {
    static const bool counting =
        ::pthread_atfork(BeforeFork, AfterForkInParent, AfterForkInChild) == 0;
    return counting;
}

}  // namespace

unsigned ForkCount() {
    Counting();
    return g_forks.load(std::memory_order_relaxed);
}

int CloseAfterForks(int fd, unsigned forks, void (*release)(int fd)) {
    ::pthread_rwlock_rdlock(&g_forkGate);
    if (!Counting() || g_forks.load(std::memory_order_relaxed) != forks) release(fd);
    const int result = ::close(fd);
    ::pthread_rwlock_unlock(&g_forkGate);
    return result;
}

}  // namespace vevore::platform::posix
