// The module's life cycle as a host sees it: the shared library (vevore.dll
// on Windows) is loaded at run time, used through its exported names only,
// and unloaded again.
#include <gtest/gtest.h>

#include <future>
#include <new>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <vevore/vevore.h>

#include "tests/loaded_module.h"

namespace {

using vevore_test::LoadedModule;
using vevore_test::ProfileMembers;
using vevore_test::SetCachePath;
using vevore_test::SetDebugOutput;

std::vector<std::string> g_captured;

void CaptureDebugText(const char* text) { g_captured.emplace_back(text); }

// m_strFileName of a profile that loaded empty INI text in the loaded
// module: the name of the temporary file it would have used, which starts
// with the module's cache folder.
std::string TemporaryNameOfEmptyLoad(const LoadedModule& module) {
    const ProfileMembers members(module);
    if (!members.Found()) {
        ADD_FAILURE() << "CXmlProfile members not exported";
        return {};
    }
    alignas(CXmlProfile) unsigned char storage[sizeof(CXmlProfile)];
    members.construct(storage);
    std::string text;
    EXPECT_EQ(members.loadInitMem(storage, &text), 0);
    std::string name = std::launder(reinterpret_cast<CXmlProfile*>(storage))->m_strFileName;
    members.destroy(storage);
    return name;
}

// Builds and destroys a profile of many keys in the loaded module: the
// calling thread makes records in the module's own pools.
void LoadAndDestroyProfile(const LoadedModule& module) {
    const ProfileMembers members(module);
    ASSERT_TRUE(members.Found());
    EXPECT_TRUE(vevore_test::LoadAndDestroyProfile(members, vevore_test::IniTextOfKeys(5000)));
}

#ifdef _WIN32
const std::string kSep = "\\\\";
#else
const std::string kSep = "/";
#endif

class ModuleLifeCycle : public testing::Test {
protected:
    void SetUp() override { g_captured.clear(); }
};

TEST_F(ModuleLifeCycle, UnloadSendsTheTwoTextsInOrderAndLoadSendsNone) {
    LoadedModule module;
    ASSERT_TRUE(module.IsLoaded()) << vevore_test::SharedLibraryPath();
    auto setDebugOutput = module.Find<SetDebugOutput>("VevOre_SetDebugOutput");
    ASSERT_NE(setDebugOutput, nullptr);
    setDebugOutput(&CaptureDebugText);
    EXPECT_TRUE(g_captured.empty());

    module.Unload();
    EXPECT_EQ(g_captured, (std::vector<std::string>{"CVevoreApp...start", "CVevoreApp...end"}));
}

TEST_F(ModuleLifeCycle, CacheFolderIsEmptyAtLoadKeptWhileLoadedAndLostAtUnload) {
    const std::regex emptyFolder("^" + kSep + "[0-9]{17}\\.ini$");
    const std::regex setFolder("^cache-dir" + kSep + kSep + "[0-9]{17}\\.ini$");
    for (int cycle = 0; cycle < 2; ++cycle) {
        SCOPED_TRACE(cycle);
        LoadedModule module;
        ASSERT_TRUE(module.IsLoaded());
        module.Find<SetDebugOutput>("VevOre_SetDebugOutput")(&CaptureDebugText);
        EXPECT_TRUE(std::regex_match(TemporaryNameOfEmptyLoad(module), emptyFolder));

        auto setCachePath = module.Find<SetCachePath>("VevOre_SetCachePath");
        ASSERT_NE(setCachePath, nullptr);
        setCachePath("cache-dir");
        // Profiles come and go; the folder stays as last set.
        EXPECT_TRUE(std::regex_match(TemporaryNameOfEmptyLoad(module), setFolder));
        EXPECT_TRUE(std::regex_match(TemporaryNameOfEmptyLoad(module), setFolder));
    }
    EXPECT_EQ(g_captured.size(), 4u);
}

TEST_F(ModuleLifeCycle, ExportsTheFreeFunctionsByTheirCNames) {
    LoadedModule module;
    ASSERT_TRUE(module.IsLoaded());
    for (const char* name : {"VevOre_SetCachePath", "VevOre_SetCodePage", "VevOre_SetDebugOutput"}) {
        EXPECT_NE(module.Find<void (*)()>(name), nullptr) << name;
    }
    auto setCodePage = module.Find<int (*)(unsigned int)>("VevOre_SetCodePage");
    ASSERT_NE(setCodePage, nullptr);
    EXPECT_EQ(setCodePage(12345), 0);
    EXPECT_EQ(setCodePage(65001), 1);
}

// The module's threads end through a hook of the system: it must run for a
// thread that ends while the module is loaded, and never call into the
// module once it is unloaded.
TEST_F(ModuleLifeCycle, ThreadsThatUsedTheModuleEndBeforeAndAfterItsUnload) {
    LoadedModule module;
    ASSERT_TRUE(module.IsLoaded()) << vevore_test::SharedLibraryPath();
    std::thread([&module] { LoadAndDestroyProfile(module); }).join();

    std::promise<void> used, unloaded;
    std::thread outliving([&module, &used, done = unloaded.get_future()] {
        LoadAndDestroyProfile(module);
        used.set_value();
        done.wait();
    });
    LoadAndDestroyProfile(module);
    used.get_future().wait();
    module.Unload();
    unloaded.set_value();
    outliving.join();  // ends after the unload: a crash if the hook still pointed into it
}

}  // namespace
