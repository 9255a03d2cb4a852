// Load and unload of vevore.dll. The C runtime constructs the process-wide
// objects (g_strCachePath) before DllMain sees the process attach and
// destroys them after the process detach, so the application object runs
// between the two, as the module's life cycle wants.
#include "module/module_app.h"
#include "module/platform/win32/windows_api.h"

namespace {

vevore::ModuleApp g_app;

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        if (g_app.InitInstance() == 0) {
            g_app.ExitInstance();
            return FALSE;
        }
        return TRUE;
    case DLL_PROCESS_DETACH:
        g_app.ExitInstance();
        return TRUE;
    default:
        // Threads starting or ending: nothing of the library runs for them.
        return TRUE;
    }
}
