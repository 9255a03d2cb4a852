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

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace {

// Member functions on 32-bit Windows take `this` in a register. GCC warns
// that the attribute is meant for class members, but honours it on pointers.
#if defined(_WIN32) && defined(__i386__)
#pragma GCC diagnostic ignored "-Wattributes"
#define VEVORE_TEST_THISCALL __attribute__((thiscall))
#else
#define VEVORE_TEST_THISCALL
#endif

std::vector<std::string> g_captured;

void CaptureDebugText(const char* text) { g_captured.emplace_back(text); }

// One run-time load of the library, released by Unload or the destructor.
class LoadedModule {
public:
    LoadedModule() {
#ifdef _WIN32
        handle_ = LoadLibraryA(VEVORE_SHARED_LIBRARY);
#else
        handle_ = dlopen(VEVORE_SHARED_LIBRARY, RTLD_NOW | RTLD_LOCAL);
#endif
    }
    ~LoadedModule() { Unload(); }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool IsLoaded() const { return handle_ != nullptr; }

    template <class Function>
    Function Find(const char* name) const {
#ifdef _WIN32
        return reinterpret_cast<Function>(
            reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name)));
#else
        return reinterpret_cast<Function>(dlsym(handle_, name));
#endif
    }

    void Unload() {
        if (handle_ == nullptr) return;
#ifdef _WIN32
        FreeLibrary(static_cast<HMODULE>(handle_));
#else
        dlclose(handle_);
#endif
        handle_ = nullptr;
    }

private:
    void* handle_ = nullptr;
};

using SetDebugOutput = void (*)(void (*)(const char*));
using SetCachePath = void (*)(const char*);
// Members of CXmlProfile called as a host without the import library would.
// A by-value string argument is passed as the address of the caller's copy.
using ProfileConstructor = void(VEVORE_TEST_THISCALL*)(void* self);
using ProfileDestructor = void(VEVORE_TEST_THISCALL*)(void* self);
using ProfileLoadInitMem = int(VEVORE_TEST_THISCALL*)(void* self, std::string* text);

// m_strFileName of a profile that loaded empty INI text in the loaded
// module: the name of the temporary file it would have used, which starts
// with the module's cache folder.
std::string TemporaryNameOfEmptyLoad(const LoadedModule& module) {
    auto construct = module.Find<ProfileConstructor>("_ZN11CXmlProfileC1Ev");
    auto destroy = module.Find<ProfileDestructor>("_ZN11CXmlProfileD1Ev");
    auto loadInitMem = module.Find<ProfileLoadInitMem>(
        "_ZN11CXmlProfile11LoadInitMemENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
    if (construct == nullptr || destroy == nullptr || loadInitMem == nullptr) {
        ADD_FAILURE() << "CXmlProfile members not exported";
        return {};
    }
    alignas(CXmlProfile) unsigned char storage[sizeof(CXmlProfile)];
    construct(storage);
    std::string text;
    EXPECT_EQ(loadInitMem(storage, &text), 0);
    std::string name = std::launder(reinterpret_cast<CXmlProfile*>(storage))->m_strFileName;
    destroy(storage);
    return name;
}

// Builds and destroys a profile of many keys in the loaded module: the
// calling thread gets record pools of the module's own.
void LoadAndDestroyProfile(const LoadedModule& module) {
    auto construct = module.Find<ProfileConstructor>("_ZN11CXmlProfileC1Ev");
    auto destroy = module.Find<ProfileDestructor>("_ZN11CXmlProfileD1Ev");
    auto loadInitMem = module.Find<ProfileLoadInitMem>(
        "_ZN11CXmlProfile11LoadInitMemENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE");
    ASSERT_TRUE(construct != nullptr && destroy != nullptr && loadInitMem != nullptr);
    std::string text = "[S]\n";
    for (int i = 0; i < 5000; ++i) text += "key" + std::to_string(i) + "=value\n";
    alignas(CXmlProfile) unsigned char storage[sizeof(CXmlProfile)];
    construct(storage);
    EXPECT_EQ(loadInitMem(storage, &text), 1);
    destroy(storage);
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
    ASSERT_TRUE(module.IsLoaded()) << VEVORE_SHARED_LIBRARY;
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
    ASSERT_TRUE(module.IsLoaded()) << VEVORE_SHARED_LIBRARY;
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
