// The library's own steps at load and unload. The platform's entry points
// (a static object of the shared object on Linux, DllMain on Windows) call
// them; the runtime above the platform defines them (runtime/module_app.cpp),
// so that the platform needs to know nothing of what they do.
#ifndef VEVORE_PLATFORM_MODULE_ENTRY_H
#define VEVORE_PLATFORM_MODULE_ENTRY_H

namespace vevore::platform {

// Runs once at load, after the process-wide objects exist. Nonzero lets the
// load go on.
int RunModuleLoad();

// Runs once at unload, before the process-wide objects go. Returns the
// module's exit code.
int RunModuleUnload();

}  // namespace vevore::platform

#endif
