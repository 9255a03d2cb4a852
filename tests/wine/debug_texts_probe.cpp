// Loads vevore.dll, unloads it, and marks each step on the debugger output,
// so that a trace of that output shows which texts the module sent when.
// Exit code 0 when the module could be loaded.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int main() {
    OutputDebugStringA("probe: loading");
    HMODULE module = LoadLibraryA("vevore.dll");
    if (module == nullptr) return 1;
    OutputDebugStringA("probe: loaded");
    FreeLibrary(module);
    OutputDebugStringA("probe: unloaded");
    return 0;
}
