# Cross-builds the 32-bit Windows module vevore.dll with Debian's mingw-w64
# (packages g++-mingw-w64-i686-posix and binutils-mingw-w64-i686):
#   cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(VEVORE_MINGW_PREFIX i686-w64-mingw32)
# The posix thread model, whose libstdc++ has std::thread and std::mutex.
set(CMAKE_C_COMPILER ${VEVORE_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VEVORE_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${VEVORE_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VEVORE_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Test programs of this tree run under wine.
find_program(VEVORE_WINE wine)
if(VEVORE_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${VEVORE_WINE})
endif()
