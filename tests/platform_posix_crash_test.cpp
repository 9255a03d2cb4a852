// A save killed at any moment leaves the file whole: a child process saves
// two large profiles by turns, again and again, and is killed with SIGKILL
// at random moments; after every kill the file must be the one profile or
// the other, byte for byte.
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include <vevore/vevore.h>

#include "tests/scratch_files.h"

namespace {

using vevore_test::ReadFileBytes;
using vevore_test::ScratchFolder;

// A profile of a few megabytes; fill tells the two apart in every value, and
// their sizes differ, so a mix of both cannot pass for either.
void Fill(CXmlProfile& profile, char fill, int keys) {
    const std::string value(120, fill);
    for (int i = 0; i < keys; ++i) {
        const std::string section = "section" + std::to_string(i / 1000);
        const std::string key = "key" + std::to_string(i);
        profile.WriteProfileStringA(section.c_str(), key.c_str(), value.c_str());
    }
}

// Keeps saving the two profiles by turns until it is killed.
[[noreturn]] void SaveForever(CXmlProfile& first, CXmlProfile& second, const std::string& path) {
    for (;;) {
        if (first.Save(path.c_str(), CXmlProfile::ENCODING_ANSI) != 1) ::_exit(1);
        if (second.Save(path.c_str(), CXmlProfile::ENCODING_ANSI) != 1) ::_exit(2);
    }
}

bool IsTemporaryName(const std::string& name) {
    return name.size() > 5 && name[0] == '.' && name.compare(name.size() - 4, 4, ".tmp") == 0;
}

TEST(SaveCrash, KilledSavesLeaveAWholeOldOrNewFile) {
    ScratchFolder folder;
    const std::string path = folder.File("profile.xml");
    CXmlProfile a;
    CXmlProfile b;
    Fill(a, 'a', 24000);
    Fill(b, 'b', 22000);
    ASSERT_EQ(b.Save(folder.File("b.ref").c_str(), CXmlProfile::ENCODING_ANSI), 1);
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(a.Save(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
    // Kill moments spread over two save cycles.
    const auto saveTime = std::chrono::steady_clock::now() - started;
    const auto window = std::chrono::duration_cast<std::chrono::microseconds>(4 * saveTime).count() + 1;
    const std::string bytesA = ReadFileBytes(path);
    const std::string bytesB = ReadFileBytes(folder.File("b.ref"));
    ASSERT_GT(bytesA.size(), 3000000u);
    ASSERT_NE(bytesA.size(), bytesB.size());

    const unsigned seed = std::random_device()();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    std::uniform_int_distribution<long long> moment(0, window);

    // A few hundred kills, within a time budget for slow (sanitized) builds;
    // at least 50 however long a loaded machine takes for them, up to a
    // limit of its own.
    const auto now = std::chrono::steady_clock::now();
    const auto deadline = now + std::chrono::seconds(12);
    const auto lastDeadline = now + std::chrono::seconds(90);
    int kills = 0;
    int seenA = 0;
    int seenB = 0;
    while (kills < 300 && std::chrono::steady_clock::now() < (kills < 50 ? lastDeadline : deadline)) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) SaveForever(b, a, path);
        std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
        ASSERT_EQ(::kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped saving: exit " << WEXITSTATUS(status);
        ++kills;
        const std::string bytes = ReadFileBytes(path);
        if (bytes == bytesA) {
            ++seenA;
        } else if (bytes == bytesB) {
            ++seenB;
        } else {
            FAIL() << "after kill " << kills << " the file is neither profile (" << bytes.size()
                   << " bytes)";
        }
    }
    EXPECT_GE(kills, 50);
    // Kills fell both before and after a rename, so they hit saves at work.
    EXPECT_GT(seenA, 0);
    EXPECT_GT(seenB, 0);
    // A killed save leaves its temporary file, under a hidden name.
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        const std::string name = entry.path().filename().string();
        if (name != "profile.xml" && name != "b.ref") {
            EXPECT_TRUE(IsTemporaryName(name)) << name;
        }
    }
    CXmlProfile loaded;
    ASSERT_EQ(loaded.Load(path.c_str(), CXmlProfile::ENCODING_ANSI), 1);
}

}  // namespace
