#!/usr/bin/env bash
# The project's one test command: installs what it needs, builds every tree
# with warnings as errors, and runs the whole suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
jobs=$(nproc)

scripts/install-deps.sh

# Fuzz targets (clang, sanitizers); the clang build also proves the code
# compiles warning-free with clang++.
cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DVEVORE_WERROR=ON \
  -DVEVORE_BUILD_FUZZ=ON -DVEVORE_BUILD_TESTS=OFF -DVEVORE_BUILD_BENCH=OFF \
  -DVEVORE_BUILD_TOOLS=OFF -DVEVORE_BUILD_EXAMPLES=OFF >/dev/null
cmake --build build-fuzz -j "$jobs"

# The main tree (g++): library, tests, benchmarks, tool, examples.
cmake -S . -B build -G Ninja -DCMAKE_CXX_COMPILER=g++ -DVEVORE_WERROR=ON \
  -DVEVORE_FUZZ_BUILD_DIR="$root/build-fuzz" >/dev/null
cmake --build build -j "$jobs"

cd build
ctest --output-on-failure -j "$jobs"
