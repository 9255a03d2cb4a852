#include "platform/thread_end.h"

#include <pthread.h>

#include <atomic>

namespace vevore::platform {
namespace {

std::atomic<ThreadEndRoutine> g_routine{nullptr};

extern "C" void RunThreadEndRoutine(void* value) {
    if (ThreadEndRoutine routine = g_routine.load(std::memory_order_acquire)) routine(value);
}

// The key lives as long as the library: deleting it at unload keeps the
// system from calling into code that is gone.
class ThreadEndKey {
public:
    ThreadEndKey() : created_(pthread_key_create(&key_, RunThreadEndRoutine) == 0) {}
    ~ThreadEndKey() {
        if (created_) pthread_key_delete(key_);
    }
    ThreadEndKey(const ThreadEndKey&) = delete;
    ThreadEndKey& operator=(const ThreadEndKey&) = delete;

    bool Set(void* value) const { return created_ && pthread_setspecific(key_, value) == 0; }

private:
    pthread_key_t key_{};
    bool created_;
};

}  // namespace

bool CallAtThreadEnd(ThreadEndRoutine routine, void* value) {
    static ThreadEndKey key;
    g_routine.store(routine, std::memory_order_release);
    return key.Set(value);
}

}  // namespace vevore::platform
