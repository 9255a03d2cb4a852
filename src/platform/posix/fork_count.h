// The forks of this process, as the holder of a descriptor needs to know
// them: a child forked while the descriptor was open holds a copy of it,
// and with it what belongs to the open file (an open file description
// lock), until the child closes it or ends; a host may fork from any
// thread at any time.
//
// Thread-safety: safe from any thread.
#ifndef VEVORE_PLATFORM_POSIX_FORK_COUNT_H
#define VEVORE_PLATFORM_POSIX_FORK_COUNT_H

namespace vevore::platform::posix {

// How often the process has forked so far (counted by pthread_atfork
// handlers, which the first call installs).
unsigned ForkCount();

// Closes fd and returns close's result, having called release(fd) first
// when the process may have forked since ForkCount() gave forks. No fork
// comes between the look and the close.
int CloseAfterForks(int fd, unsigned forks, void (*release)(int fd));

}  // namespace vevore::platform::posix

#endif
