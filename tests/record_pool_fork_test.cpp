// A child forked by a host whose other threads are making and freeing
// records at that moment goes on using records and profiles.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <vevore/vevore.h>

#include "tests/child_process.h"

namespace {

// A thread that makes keys and one that frees them, handed over through a
// ring, so that every key is freed by a thread that did not make it.
class KeyPassing {
public:
    KeyPassing() : maker_([this] { Make(); }), freer_([this] { Free(); }) {}
    ~KeyPassing() {
        stop_.store(true, std::memory_order_release);
        maker_.join();
        freer_.join();
        while (CXmlProfileKey* key = Pop()) delete key;
    }
    KeyPassing(const KeyPassing&) = delete;
    KeyPassing& operator=(const KeyPassing&) = delete;

private:
    void Make() {
        while (!stop_.load(std::memory_order_relaxed)) {
            auto* key = new CXmlProfileKey("name", "value", 0);
            while (!Push(key)) {
                if (stop_.load(std::memory_order_relaxed)) {
                    delete key;
                    return;
                }
                std::this_thread::yield();
            }
        }
    }
    void Free() {
        for (;;) {
            if (CXmlProfileKey* key = Pop()) {
                delete key;
            } else if (stop_.load(std::memory_order_acquire)) {
                return;
            } else {
                std::this_thread::yield();
            }
        }
    }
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

    std::array<CXmlProfileKey*, 1024> slots_{};
    std::atomic<std::size_t> head_{0};
    std::atomic<std::size_t> tail_{0};
    std::atomic<bool> stop_{false};
    std::thread maker_;
    std::thread freer_;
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

    // Three pairs, so that some thread is nearly always in the middle of
    // giving back a key made elsewhere.
    std::vector<std::unique_ptr<KeyPassing>> passing;
    for (int pair = 0; pair < 3; ++pair) passing.push_back(std::make_unique<KeyPassing>());

    // Many forks, at moments that fall anywhere in the other threads' work.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    int forks = 0;
    for (; forks < 200 && std::chrono::steady_clock::now() < deadline; ++forks) {
        std::this_thread::sleep_for(std::chrono::microseconds(forks % 7 * 50));
        vevore_test::Child child([&madeElsewhere] { return UseRecordsAfterFork(madeElsewhere); });
        ASSERT_TRUE(child.Started());
        const vevore_test::ChildEnd end = child.Wait(std::chrono::seconds(10));
        if (!end.Succeeded()) {
            ADD_FAILURE() << "child " << forks << ": " << end.Describe()
                          << " (exit 2 load, 3 set, 4 count)";
            break;
        }
    }
    passing.clear();
    for (CXmlProfileKey* key : madeElsewhere) delete key;
}

}  // namespace

#endif  // _WIN32
