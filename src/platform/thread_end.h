// Running a routine when a thread ends, for the per-thread record pools.
//
// The hook is the system's own thread-end service, not a C++ thread_local
// destructor: those keep a shared library from being unloaded until every
// thread that ever used it has ended.
//
// Thread-safety: safe from any thread. Only one routine may be installed in
// a process (the first call's); later calls must pass the same one.
#ifndef VEVORE_PLATFORM_THREAD_END_H
#define VEVORE_PLATFORM_THREAD_END_H

namespace vevore::platform {

using ThreadEndRoutine = void (*)(void* value);

// Arranges for routine(value) to run when the calling thread ends, unless
// it is the thread that runs main (whose end is the process's end) or the
// library has been unloaded by then. Calling it again in the same thread
// replaces the value. False when the system refuses.
bool CallAtThreadEnd(ThreadEndRoutine routine, void* value);

}  // namespace vevore::platform

#endif
