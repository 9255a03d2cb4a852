// The bytes a process holds from its allocator, for tests that check that
// memory is given back. Linux only (glibc's allocator, or the address
// sanitizer's in sanitized builds).
#ifndef VEVORE_TESTS_BYTES_IN_USE_H
#define VEVORE_TESTS_BYTES_IN_USE_H

#ifndef _WIN32

#include <cstddef>

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's run-time library.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

namespace vevore_test {

inline std::size_t BytesInUse() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

}  // namespace vevore_test

#endif  // _WIN32

#endif
