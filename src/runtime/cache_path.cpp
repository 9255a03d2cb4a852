// VevOre_SetCachePath: the process-wide cache folder.
#include "runtime/globals.h"
#include "platform/platform.h"
#include "vevore/functions.h"

extern "C" VEVORE_API void VevOre_SetCachePath(const char* folder) {
    std::string& path = vevore::g_strCachePath;
    path = folder != nullptr ? folder : "";
    // Only the last byte is looked at, so an empty folder becomes the
    // separator alone.
    const char separator = vevore::platform::PathSeparator();
    if (path.empty() || path.back() != separator) path += separator;
}
