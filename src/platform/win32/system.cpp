// Local time, the folder separator and the default debug output.
#include "platform/platform.h"
#include "platform/win32/windows_api.h"

namespace vevore::platform {

LocalTime GetLocalTime() {
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour,
                     now.wMinute, now.wSecond, now.wMilliseconds};
}

char PathSeparator() { return '\\'; }

void DefaultDebugOutput(const char* text) {
    if (text != nullptr) OutputDebugStringA(text);
}

}  // namespace vevore::platform
