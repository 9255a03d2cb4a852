// Load and unload of libvevore.so. The application object is a static object
// of the shared object: the dynamic loader constructs it when the library is
// loaded (dlopen, or program start) and destroys it when the library is
// unloaded (dlclose, or program exit). This file is linked after
// runtime/globals.cpp, so the object is constructed after g_strCachePath and
// destroyed before it, as on Windows.
//
// Linked into a program through the static library only when something
// references it; programs linked statically then have no load/unload texts.

#include "platform/module_entry.h"

namespace vevore {
namespace {

class ModuleLifeCycle {
public:
    // A shared object cannot refuse its own load; InitInstance never fails.
    ModuleLifeCycle() { platform::RunModuleLoad(); }
    ~ModuleLifeCycle() { platform::RunModuleUnload(); }

    ModuleLifeCycle(const ModuleLifeCycle&) = delete;
    ModuleLifeCycle& operator=(const ModuleLifeCycle&) = delete;
};

ModuleLifeCycle g_moduleLifeCycle;

}  // namespace
}  // namespace vevore
