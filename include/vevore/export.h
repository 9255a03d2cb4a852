// VEVORE_API marks what the library exports. Everything else is hidden:
// the shared library is built with hidden visibility on Linux, and only
// marked symbols enter the export table of vevore.dll.
#ifndef VEVORE_EXPORT_H
#define VEVORE_EXPORT_H

#if defined(VEVORE_STATIC)
#  define VEVORE_API
#elif defined(_WIN32)
#  if defined(VEVORE_BUILDING)
#    define VEVORE_API __declspec(dllexport)
#  else
#    define VEVORE_API __declspec(dllimport)
#  endif
#else
#  define VEVORE_API __attribute__((visibility("default")))
#endif

#endif
