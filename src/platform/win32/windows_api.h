// The Windows headers, as the platform layer includes them: without the
// rarely used parts and without the min/max macros. Never include this from
// a public header.
#ifndef VEVORE_PLATFORM_WIN32_WINDOWS_API_H
#define VEVORE_PLATFORM_WIN32_WINDOWS_API_H

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#endif
