// The library's free functions, with C linkage so that hosts can also find
// them by name (dlsym, GetProcAddress).
#ifndef VEVORE_FUNCTIONS_H
#define VEVORE_FUNCTIONS_H

#include "vevore/export.h"

#ifdef __cplusplus
extern "C" {
#endif

// Sets the process-wide cache folder; the platform's folder separator is
// appended when the folder does not end in one (null or "" give just the
// separator). Not thread-safe: one caller at a time.
VEVORE_API void VevOre_SetCachePath(const char* folder);

// Selects the process-wide ANSI code page by its Windows number: 65001
// (UTF-8, the default), 936, 932, 949, 950, 1252. Returns 1, or 0 and changes
// nothing for a code page the library does not support. Not thread-safe.
VEVORE_API int VevOre_SetCodePage(unsigned int codepage);

// Routes the library's debug texts to sink; null restores the default
// (OutputDebugStringA on Windows; elsewhere standard error while a debugger
// is attached).
VEVORE_API void VevOre_SetDebugOutput(void (*sink)(const char* text));

#ifdef __cplusplus
}
#endif

#endif
