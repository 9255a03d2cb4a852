// The shared library (vevore.dll on Windows) loaded at run time and used
// through its exported names only, as a host without the import library
// would.
#ifndef VEVORE_TESTS_LOADED_MODULE_H
#define VEVORE_TESTS_LOADED_MODULE_H

#include <cstdlib>
#include <new>
#include <string>

#include <vevore/vevore.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vevore_test {

// Member functions on 32-bit Windows take `this` in a register. GCC warns
// that the attribute is meant for class members, but honours it on pointers.
#if defined(_WIN32) && defined(__i386__)
#pragma GCC diagnostic ignored "-Wattributes"
#define VEVORE_TEST_THISCALL __attribute__((thiscall))
#else
#define VEVORE_TEST_THISCALL
#endif

// The library to load: VEVORE_TEST_SHARED_LIBRARY when set (a build of the
// library other than the one this program was built beside), else the one
// built with it.
inline const char* SharedLibraryPath() {
    const char* chosen = std::getenv("VEVORE_TEST_SHARED_LIBRARY");
    return chosen != nullptr && *chosen != '\0' ? chosen : VEVORE_SHARED_LIBRARY;
}

// One run-time load of the library, released by Unload or the destructor.
class LoadedModule {
public:
    LoadedModule() {
#ifdef _WIN32
        handle_ = LoadLibraryA(SharedLibraryPath());
#else
        handle_ = dlopen(SharedLibraryPath(), RTLD_NOW | RTLD_LOCAL);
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
// Members of CXmlProfile. A by-value string argument is passed as the
// address of the caller's copy.
using ProfileConstructor = void(VEVORE_TEST_THISCALL*)(void* self);
using ProfileDestructor = void(VEVORE_TEST_THISCALL*)(void* self);
using ProfileLoadInitMem = int(VEVORE_TEST_THISCALL*)(void* self, std::string* text);

// The profile members of a loaded module that build and destroy a profile.
struct ProfileMembers {
    ProfileConstructor construct;
    ProfileDestructor destroy;
    ProfileLoadInitMem loadInitMem;

    explicit ProfileMembers(const LoadedModule& module)
        : construct(module.Find<ProfileConstructor>("_ZN11CXmlProfileC1Ev")),
          destroy(module.Find<ProfileDestructor>("_ZN11CXmlProfileD1Ev")),
          loadInitMem(module.Find<ProfileLoadInitMem>(
              "_ZN11CXmlProfile11LoadInitMemENSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEE")) {}

    bool Found() const { return construct != nullptr && destroy != nullptr && loadInitMem != nullptr; }
};

// INI text of one section of `keys` keys.
inline std::string IniTextOfKeys(int keys) {
    std::string text = "[S]\n";
    for (int i = 0; i < keys; ++i) text += "key" + std::to_string(i) + "=value\n";
    return text;
}

// Loads the text into a profile of the module and destroys it again: the
// calling thread makes and frees records in the module. True when the load
// reported success.
inline bool LoadAndDestroyProfile(const ProfileMembers& members, std::string text) {
    alignas(CXmlProfile) unsigned char storage[sizeof(CXmlProfile)];
    members.construct(storage);
    const bool loaded = members.loadInitMem(storage, &text) == 1;
    members.destroy(storage);
    return loaded;
}

}  // namespace vevore_test

#endif
