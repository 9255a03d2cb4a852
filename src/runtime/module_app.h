// The module's application object: what the library itself does when it is
// loaded and unloaded. The platform's hooks run it (the shared object's
// constructor and destructor on Linux, DllMain on Windows); there is exactly
// one, and it has no state.
#ifndef VEVORE_RUNTIME_MODULE_APP_H
#define VEVORE_RUNTIME_MODULE_APP_H

namespace vevore {

class ModuleApp {
public:
    // Runs once at load, after the process-wide objects exist. Non-zero lets
    // the load go on; the library needs nothing set up, so it is always 1.
    int InitInstance();

    // Runs once at unload, before the process-wide objects go: sends
    // "CVevoreApp...start" and then "CVevoreApp...end" to the debug output,
    // then gives back the record pools' idle memory. Returns the module's
    // exit code, 0.
    int ExitInstance();
};

}  // namespace vevore

#endif
