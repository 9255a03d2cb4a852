#!/usr/bin/env bash
# The project's one test command: installs what it needs, builds every tree
# with warnings as errors, and runs the whole suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

scripts/install-deps.sh

# The clang tree: the fuzz targets (with sanitizers), which the main tree
# runs, and everything else built once more to prove it compiles
# warning-free with clang++ too.
all_parts=(-DVEVORE_BUILD_TESTS=ON -DVEVORE_BUILD_BENCH=ON -DVEVORE_BUILD_TOOLS=ON
  -DVEVORE_BUILD_EXAMPLES=ON)
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVEVORE_WERROR=ON \
  "${all_parts[@]}" -DVEVORE_BUILD_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$jobs"

# The test suite built with the address and undefined-behaviour sanitizers;
# the main tree runs it. Its records come without the pools, so that every
# one is seen; a pooled library beside it runs the pool and life-cycle tests
# under the leak checker.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=g++ \
  -DCMAKE_CXX_FLAGS="-O1 -fno-omit-frame-pointer -fsanitize=address,undefined" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DVEVORE_BUILD_BENCH=OFF -DVEVORE_BUILD_TOOLS=OFF -DVEVORE_BUILD_EXAMPLES=OFF \
  -DVEVORE_RECORD_POOL=OFF -DVEVORE_BUILD_POOLED_TESTS=ON >/dev/null
cmake --build build-sanitize -j "$jobs" --target vevore_tests vevore vevore_pool_tests

# --- Windows -------------------------------------------------------------------
# The 32-bit vevore.dll and the test suite as a Windows program, cross-built
# with mingw-w64; the main tree runs them under wine (tests/wine/tests.cmake).
cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DVEVORE_WERROR=ON -DVEVORE_BUILD_WIN32_TESTS=ON -DVEVORE_BUILD_TESTS=OFF \
  -DVEVORE_BUILD_BENCH=OFF -DVEVORE_BUILD_TOOLS=OFF -DVEVORE_BUILD_EXAMPLES=OFF >/dev/null
cmake --build build-win32 -j "$jobs"
# --- end of Windows -------------------------------------------------------------

# The main tree (g++): library, tests, benchmarks, tool, examples.
cmake -S . -B build -G Ninja -DCMAKE_CXX_COMPILER=g++ -DVEVORE_WERROR=ON "${all_parts[@]}" \
  -DVEVORE_FUZZ_BUILD_DIR="$root/build-fuzz" -DVEVORE_WIN32_BUILD_DIR="$root/build-win32" \
  -DVEVORE_SANITIZE_BUILD_DIR="$root/build-sanitize" >/dev/null
cmake --build build -j "$jobs"

cd build
ctest --output-on-failure -j "$jobs"
