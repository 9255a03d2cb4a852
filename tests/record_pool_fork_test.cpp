// A child forked by a host whose other threads are making and freeing
// records at that moment goes on using records and profiles.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <thread>
#include <vector>

#include <vevore/vevore.h>

#include "tests/child_process.h"

namespace {

// Hands keys from the thread that makes them to the thread that frees them
// (one of each), so that every key is freed by a thread that did not make
// it.
class KeyHandOver {
public:
    bool Push(CXmlProfileKey* key) {
        const std::size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) == slots_.size()) return false;
        slots_[tail % slots_.size()] = key;
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    CXmlProfileKey* Pop() {
        const std::size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return nullptr;
        CXmlProfileKey* key = slots_[head % slots_.size()];
        head_.store(head + 1, std::memory_order_release);
        return key;
    }

private:
    std::array<CXmlProfileKey*, 1024> slots_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
};

// In the child: frees keys that other threads of the parent made, then
// loads and changes a profile. 0 when that all worked.
int UseRecordsAfterFork(const std::vector<CXmlProfileKey*>& madeElsewhere) {
    for (CXmlProfileKey* key : madeElsewhere) delete key;
    CXmlProfile profile;
    if (profile.LoadInitMem("[S]\na=1\nb=2\n") != 1) return 2;
    if (profile.SetKey("S", "c", "3", 0) == nullptr) return 3;
    return profile.GetNumKeys("S") == 3 ? 0 : 4;
}

TEST(RecordPoolFork, ChildOfAHostWhoseThreadsFreeRecordsGoesOn) {
    std::vector<CXmlProfileKey*> madeElsewhere;
    std::thread([&madeElsewhere] {
        for (int i = 0; i < 64; ++i) madeElsewhere.push_back(new CXmlProfileKey("k", "v", 0));
    }).join();

    std::atomic<bool> stop{false};
    KeyHandOver handOver;
    std::thread maker([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            auto* key = new CXmlProfileKey("name", "value", 0);
            while (!handOver.Push(key)) {
                if (stop.load(std::memory_order_relaxed)) {
                    delete key;
                    return;
                }
                std::this_thread::yield();
            }
        }
    });
    std::thread freer([&] {
        for (;;) {
            if (CXmlProfileKey* key = handOver.Pop()) {
                delete key;
            } else if (stop.load(std::memory_order_acquire)) {
                return;
            }
        }
    });

    int forks = 0;
    for (; forks < 40; ++forks) {
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        vevore_test::Child child([&madeElsewhere] { return UseRecordsAfterFork(madeElsewhere); });
        ASSERT_TRUE(child.Started());
        const vevore_test::ChildEnd end = child.Wait(std::chrono::seconds(10));
        if (!end.Succeeded()) {
            ADD_FAILURE() << "child " << forks << ": " << end.Describe()
                          << " (exit 2 load, 3 set, 4 count)";
            break;
        }
    }
    stop.store(true, std::memory_order_release);
    maker.join();
    freer.join();
    while (CXmlProfileKey* key = handOver.Pop()) delete key;
    for (CXmlProfileKey* key : madeElsewhere) delete key;
}

}  // namespace

#endif  // _WIN32
