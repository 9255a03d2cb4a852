// Records and list nodes from the record pools: contents as with plain
// allocation, memory given back, records that cross threads.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "runtime/record_pool.h"
#include <vevore/vevore.h>

namespace {

// At most one partly used block per size class stays with a heap.
constexpr std::size_t kKeptPerHeap = vevore::record_pool::kLargestPooled / 8;

std::string Name(int i) { return "key" + std::to_string(i); }

// Appends keys as a host does, with new and AddTail (SetKey would search).
void Fill(CXmlProfile& profile, const char* section, int keys) {
    profile.SetKey(section, "first", "1", 0);
    CXmlProfileSection& record = *profile.FindSection(section)->m_pData;
    for (int i = 0; i < keys; ++i) {
        record.m_Keys.AddTail(new CXmlProfileKey(Name(i).c_str(), ("value of " + Name(i)).c_str(), 0));
    }
}

// The keys of a section in list order, as name=value.
std::vector<std::string> KeysOf(CXmlProfile& profile, const char* section) {
    std::vector<std::string> keys;
    CXmlProfile::SectionNode* node = profile.FindSection(section);
    if (node == nullptr) return keys;
    for (CXmlProfile::KeyNode* key = node->m_pData->m_Keys.First();
         key != nullptr && key->m_pData != nullptr; key = key->m_pNext) {
        keys.push_back(key->m_pData->m_strName + "=" + key->m_pData->m_strValue);
    }
    return keys;
}

// Random creations and deletions reuse freed slots; the profile must keep
// exactly what a plain model of the same calls keeps.
TEST(RecordPool, ReusedSlotsKeepTheContentsOfPlainAllocation) {
    CXmlProfile profile;
    std::vector<std::pair<std::string, std::string>> model;
    std::mt19937 random(7);
    for (int step = 0; step < 20000; ++step) {
        const std::string name = Name(static_cast<int>(random() % 300));
        auto found = model.begin();
        while (found != model.end() && found->first != name) ++found;
        if (random() % 3 == 0 && found != model.end()) {
            profile.SetKey("S", name.c_str(), nullptr, 0);  // deletes the key
            model.erase(found);
        } else {
            const std::string value = "v" + std::to_string(step) + std::string(step % 40, 'x');
            profile.SetKey("S", name.c_str(), value.c_str(), 0);
            if (found != model.end()) {
                found->second = value;
            } else {
                model.emplace_back(name, value);
            }
        }
    }
    std::vector<std::string> expected;
    for (const auto& [name, value] : model) expected.push_back(name + "=" + value);
    EXPECT_EQ(KeysOf(profile, "S"), expected);
}

TEST(RecordPool, HostRecordsAreAlignedAndLargerTypesStillWork) {
    struct WideKey : CXmlProfileKey {
        char extra[300];
    };
    std::vector<CXmlProfileKey*> keys;
    for (int i = 0; i < 1000; ++i) keys.push_back(new CXmlProfileKey(Name(i).c_str(), "v", 0));
    for (CXmlProfileKey* key : keys) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(key) % alignof(CXmlProfileKey), 0u);
    }
    auto* wide = new WideKey;
    wide->extra[299] = 'x';
    EXPECT_EQ(wide->extra[299], 'x');
    delete wide;
    for (CXmlProfileKey* key : keys) delete key;
}

TEST(RecordPool, DestroyedProfilesGiveTheirBlocksBack) {
    if (!vevore::record_pool::Enabled()) GTEST_SKIP() << "built without the record pools";
    const std::size_t before = vevore::record_pool::BlocksHeld();
    {
        CXmlProfile profile;
        Fill(profile, "Big", 50000);
        EXPECT_GT(vevore::record_pool::BlocksHeld(), before + 50);
    }
    EXPECT_LE(vevore::record_pool::BlocksHeld(), before + kKeptPerHeap);
}

TEST(RecordPool, TwoThreadsBuildAndDestroyProfilesAtOnce) {
    auto work = [](int seed, std::vector<std::string>* last) {
        for (int round = 0; round < 20; ++round) {
            CXmlProfile profile;
            Fill(profile, "A", 2000 + seed);
            for (int i = 0; i < 2000; i += 3) profile.SetKey("A", Name(i).c_str(), nullptr, 0);
            *last = KeysOf(profile, "A");
        }
    };
    std::vector<std::string> first, second;
    std::thread a(work, 1, &first);
    std::thread b(work, 2, &second);
    a.join();
    b.join();

    CXmlProfile reference;
    Fill(reference, "A", 2001);
    for (int i = 0; i < 2000; i += 3) reference.SetKey("A", Name(i).c_str(), nullptr, 0);
    EXPECT_EQ(first, KeysOf(reference, "A"));
    ASSERT_EQ(second.size(), first.size() + 1);
    EXPECT_EQ(second.back(), "key2001=value of key2001");
    EXPECT_EQ(first.front(), "first=1");
}

// A profile built by a thread that has ended, deleted by another: its
// blocks passed to the shared heap and go back as the records are deleted.
TEST(RecordPool, ProfileOutlivingTheThreadThatBuiltIt) {
    const std::size_t before = vevore::record_pool::BlocksHeld();
    auto* profile = new CXmlProfile;
    std::thread([profile] { Fill(*profile, "S", 30000); }).join();
    EXPECT_EQ(KeysOf(*profile, "S").size(), 30001u);
    profile->SetKey("S", "added", "here", 0);  // new records of this thread join the ring
    delete profile;
    if (vevore::record_pool::Enabled()) {
        EXPECT_LE(vevore::record_pool::BlocksHeld(), before + kKeptPerHeap);
    }
}

// Records deleted by another thread go back to the heap that made them.
TEST(RecordPool, RecordsDeletedByAnotherThreadReturnToTheirHeap) {
    const std::size_t before = vevore::record_pool::BlocksHeld();
    auto* profile = new CXmlProfile;
    Fill(*profile, "S", 30000);
    std::thread([profile] { delete profile; }).join();
    vevore::record_pool::CollectReturns();
    if (vevore::record_pool::Enabled()) {
        EXPECT_LE(vevore::record_pool::BlocksHeld(), before + kKeptPerHeap);
    }
    CXmlProfile again;  // the returned slots serve new records
    Fill(again, "S", 100);
    EXPECT_EQ(KeysOf(again, "S").size(), 101u);
}

// At the process's end the module's exit step runs while the host's threads
// may still be at work, more of them at once than the module has heaps of
// its own: the heaps it makes for them must stay valid under those threads
// (the sanitizer tree sees a use after free).
TEST(RecordPool, IdleMemoryGoesBackWhileMoreThreadsWorkThanTheModuleHasHeaps) {
    if (!vevore::record_pool::Enabled()) GTEST_SKIP() << "built without the record pools";
    vevore::record_pool::ReleaseIdleMemory();
    const std::size_t before = vevore::record_pool::BlocksHeld();
    constexpr int kThreads = 200;
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) {
        threads.emplace_back([&stop, &started] {
            started.fetch_add(1);
            while (!stop.load(std::memory_order_relaxed)) {
                const vevore::record_pool::HeapScope scope;
                void* record = vevore::record_pool::Allocate(40);
                std::this_thread::yield();  // holds its heap while the others look for one
                vevore::record_pool::Release(record);
            }
        });
    }
    while (started.load() != kThreads) std::this_thread::yield();
    // Many releases, for as long as the sanitizer tree needs to meet the race
    // (the plain build, which frees and makes blocks much faster, stops at the
    // time limit).
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(6);
    for (int round = 0; round < 400000 && std::chrono::steady_clock::now() < until; ++round) {
        vevore::record_pool::ReleaseIdleMemory();
    }
    stop.store(true);
    for (std::thread& thread : threads) thread.join();
    vevore::record_pool::ReleaseIdleMemory();
    EXPECT_LE(vevore::record_pool::BlocksHeld(), before);
}

}  // namespace
