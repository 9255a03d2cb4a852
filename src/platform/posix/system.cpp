// Local time, the path separator and the default debug output.
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace vevore::platform {
namespace {

// True while a tracer (a debugger) is attached: Linux names its process in
// the TracerPid line of /proc/self/status, 0 when there is none.
bool DebuggerAttached() {
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (status == nullptr) return false;
    bool attached = false;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        static const char kTracer[] = "TracerPid:";
        if (std::strncmp(line, kTracer, sizeof kTracer - 1) == 0) {
            attached = std::strtol(line + sizeof kTracer - 1, nullptr, 10) != 0;
            break;
        }
    }
    std::fclose(status);
    return attached;
}

}  // namespace

LocalTime GetLocalTime() {
    struct timespec now {};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const time_t seconds = now.tv_sec;
    struct tm local {};
    ::localtime_r(&seconds, &local);
    return LocalTime{local.tm_year + 1900, local.tm_mon + 1,   local.tm_mday,
                     local.tm_hour,        local.tm_min,       local.tm_sec,
                     static_cast<int>(now.tv_nsec / 1000000)};
}

char PathSeparator() { return '/'; }

void DefaultDebugOutput(const char* text) {
    if (text == nullptr || !DebuggerAttached()) return;
    std::fputs(text, stderr);
    std::fflush(stderr);
}

}  // namespace vevore::platform
