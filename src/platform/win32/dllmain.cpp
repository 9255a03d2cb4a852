// Load and unload of vevore.dll. The C runtime constructs the process-wide
// objects (g_strCachePath) before DllMain sees the process attach and
// destroys them after the process detach, so the application object runs
// between the two, as the module's life cycle wants.
#include "platform/module_entry.h"
#include "platform/win32/windows_api.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        if (vevore::platform::RunModuleLoad() == 0) {
            vevore::platform::RunModuleUnload();
            return FALSE;
        }
        return TRUE;
    case DLL_PROCESS_DETACH:
        vevore::platform::RunModuleUnload();
        return TRUE;
    default:
        // Threads starting or ending: nothing of the library runs for them.
        return TRUE;
    }
}
