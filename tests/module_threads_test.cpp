// The module unloaded while threads that used it are still alive or are
// ending: the host's calls have all returned, so nothing may crash and
// nothing of the module may stay behind.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/bytes_in_use.h"
#include "tests/child_process.h"
#include "tests/loaded_module.h"

namespace {

using vevore_test::LoadedModule;
using vevore_test::ProfileMembers;

// Cycles of: load, four detached threads that make and free records in the
// module and end, unload as soon as their calls have returned, while the
// threads are still on their way out. 0 when every cycle went through.
int UnloadWhileDetachedThreadsEnd(int cycles) {
    const std::string text = vevore_test::IniTextOfKeys(200);
    for (int cycle = 0; cycle < cycles; ++cycle) {
        LoadedModule module;
        if (!module.IsLoaded()) return 2;
        const ProfileMembers members(module);
        if (!members.Found()) return 3;
        std::atomic<int> failed{0};
        std::atomic<int> returned{0};
        for (int thread = 0; thread < 4; ++thread) {
            // The threads end at moments spread over the unload's own time.
            const auto lingering = std::chrono::microseconds((cycle * 37 + thread * 53) % 400);
            std::thread([&members, &text, &failed, &returned, lingering] {
                if (!vevore_test::LoadAndDestroyProfile(members, text)) failed.fetch_add(1);
                returned.fetch_add(1, std::memory_order_release);  // its last touch of this frame
                std::this_thread::sleep_for(lingering);
            }).detach();
        }
        while (returned.load(std::memory_order_acquire) != 4) std::this_thread::yield();
        if (failed.load() != 0) return 4;
        module.Unload();
    }
    return 0;
}

TEST(ModuleThreads, UnloadWhileDetachedThreadsThatUsedTheModuleAreEnding) {
#ifdef _WIN32
    EXPECT_EQ(UnloadWhileDetachedThreadsEnd(200), 0) << "2 load, 3 exports, 4 a load failed";
#else
    // Each process of its own, so that one crash does not hide the others.
    std::vector<std::unique_ptr<vevore_test::Child>> children;
    for (int process = 0; process < 4; ++process) {
        children.push_back(std::make_unique<vevore_test::Child>([] { return UnloadWhileDetachedThreadsEnd(200); }));
        ASSERT_TRUE(children.back()->Started());
    }
    for (auto& child : children) {
        const vevore_test::ChildEnd end = child->Wait(std::chrono::seconds(300));
        EXPECT_TRUE(end.Succeeded()) << end.Describe() << " (exit 2 load, 3 exports, 4 a load failed)";
    }
#endif
}

#ifndef _WIN32

// Threads that outlive every load of the module: each cycle, every one of
// them makes and frees records in the module loaded at that moment, then
// waits, alive, while the module is unloaded and loaded again.
class ResidentThreads {
public:
    explicit ResidentThreads(int count) {
        for (int i = 0; i < count; ++i) threads_.emplace_back([this] { Serve(); });
    }
    ~ResidentThreads() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            stop_ = true;
        }
        changed_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }
    ResidentThreads(const ResidentThreads&) = delete;
    ResidentThreads& operator=(const ResidentThreads&) = delete;

    // Every thread uses the module once; returns when all have. False when a
    // load failed.
    bool UseOnce(const ProfileMembers& members) {
        std::unique_lock<std::mutex> guard(lock_);
        members_ = &members;
        served_ = 0;
        ++round_;
        changed_.notify_all();
        changed_.wait(guard, [this] { return served_ == threads_.size(); });
        members_ = nullptr;
        return !failed_;
    }

private:
    void Serve() {
        const std::string text = vevore_test::IniTextOfKeys(5000);
        std::unique_lock<std::mutex> guard(lock_);
        for (unsigned seen = 0;;) {
            changed_.wait(guard, [&] { return stop_ || round_ != seen; });
            if (stop_) return;
            seen = round_;
            const ProfileMembers* members = members_;
            guard.unlock();
            const bool loaded = vevore_test::LoadAndDestroyProfile(*members, text);
            guard.lock();
            if (!loaded) failed_ = true;
            ++served_;
            changed_.notify_all();
        }
    }

    std::mutex lock_;
    std::condition_variable changed_;
    const ProfileMembers* members_ = nullptr;
    unsigned round_ = 0;
    std::size_t served_ = 0;
    bool failed_ = false;
    bool stop_ = false;
    std::vector<std::thread> threads_;
};

// Loads, lets the threads use the module, unloads. 0 when it all worked.
int CycleModule(ResidentThreads& threads) {
    LoadedModule module;
    if (!module.IsLoaded()) return 2;
    const ProfileMembers members(module);
    if (!members.Found()) return 3;
    return threads.UseOnce(members) ? 0 : 4;
}

// What the records of live threads took from the system goes back at each
// unload: the memory in use after many cycles stays near where it was
// after the first.
TEST(ModuleThreads, UnloadGivesBackTheMemoryOfThreadsThatStayAlive) {
    constexpr std::size_t kBound = std::size_t{1} << 20;
    vevore_test::Child child([] {
        ResidentThreads threads(8);
        // The allocator's per-thread caches fill during the first cycles.
        for (int cycle = 0; cycle < 10; ++cycle) {
            if (const int failed = CycleModule(threads)) return failed;
        }
        const std::size_t before = vevore_test::BytesInUse();
        for (int cycle = 0; cycle < 30; ++cycle) {
            if (const int failed = CycleModule(threads)) return failed;
        }
        const std::size_t after = vevore_test::BytesInUse();
        const long long growth = static_cast<long long>(after) - static_cast<long long>(before);
        std::fprintf(stderr, "in use after 30 cycles: %lld bytes more\n", growth);
        return growth < static_cast<long long>(kBound) ? 0 : 1;
    });
    ASSERT_TRUE(child.Started());
    const vevore_test::ChildEnd end = child.Wait(std::chrono::seconds(300));
    EXPECT_TRUE(end.Succeeded()) << end.Describe() << " (exit 1 over 1 MiB more, 2 load, 3 exports, 4 a load failed)";
}

#endif  // _WIN32

}  // namespace
