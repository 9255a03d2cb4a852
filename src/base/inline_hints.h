// Inlining hints for the hot paths, where a benchmark showed that a call or
// a larger stack frame costs: the hot part inlined whole, the rare part kept
// out of line. Compilers without the attributes get plain inline functions.
#ifndef VEVORE_BASE_INLINE_HINTS_H
#define VEVORE_BASE_INLINE_HINTS_H

#if defined(__GNUC__)
#  define VEVORE_ALWAYS_INLINE inline __attribute__((always_inline))
#  define VEVORE_NOINLINE __attribute__((noinline))
#else
#  define VEVORE_ALWAYS_INLINE inline
#  define VEVORE_NOINLINE
#endif

#endif
