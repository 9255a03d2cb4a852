#include "platform/thread_end.h"

#include <atomic>

#include "platform/win32/windows_api.h"

namespace vevore::platform {
namespace {

std::atomic<ThreadEndRoutine> g_routine{nullptr};

// The system calls this when a thread (or a fiber) that holds a value ends,
// and for every value still held when the slot is freed at unload: by then
// the routine is cleared, so the latter calls do nothing.
void WINAPI RunThreadEndRoutine(void* value) {
    if (value == nullptr) return;
    if (ThreadEndRoutine routine = g_routine.load(std::memory_order_acquire)) routine(value);
}

// A fiber-local slot with a callback: unlike DLL_THREAD_DETACH, it works
// the same in the DLL and in a program linked with the static library. In a
// thread that runs fibers, the routine runs when the fiber that first
// allocated ends, which the pools take for the thread's end (they then
// serve that thread from the shared heap: slower, never wrong).
//
// The slot lives as long as the library: freeing it at unload keeps the
// system from calling into code that is gone.
class ThreadEndSlot {
public:
    ThreadEndSlot() : index_(FlsAlloc(RunThreadEndRoutine)) {}
    ~ThreadEndSlot() {
        if (index_ == FLS_OUT_OF_INDEXES) return;
        // The thread unloading the library (or ending the program) and any
        // thread still running are not ending: no routine for them.
        g_routine.store(nullptr, std::memory_order_release);
        FlsFree(index_);
    }
    ThreadEndSlot(const ThreadEndSlot&) = delete;
    ThreadEndSlot& operator=(const ThreadEndSlot&) = delete;

    bool Set(void* value) const {
        return index_ != FLS_OUT_OF_INDEXES && FlsSetValue(index_, value) != 0;
    }

private:
    DWORD index_;
};

}  // namespace

bool CallAtThreadEnd(ThreadEndRoutine routine, void* value) {
    static ThreadEndSlot slot;
    g_routine.store(routine, std::memory_order_release);
    return slot.Set(value);
}

}  // namespace vevore::platform
