#!/usr/bin/env bash
# Builds this consumer with the vevore source tree added through
# add_subdirectory, as a project that vendors vevore would, and runs it. The
# vendored tree must configure with nothing but a compiler (its tests, tool
# and benchmarks stay out when it is not the top-level project).
#   build-as-subdirectory.sh VEVORE_SOURCE_TREE WORK_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_tree=$(cd "$1" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work/project"
cp "$here/main.cpp" "$work/project/"
cat >"$work/project/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(vendoring_host LANGUAGES CXX)
add_subdirectory("$source_tree" vevore)
foreach(target vevore_tests vevore_tool find_key_bench profile_basics)
  if(TARGET \${target})
    message(FATAL_ERROR "\${target} is built in a project that only adds vevore")
  endif()
endforeach()
add_executable(consumer main.cpp)
target_compile_features(consumer PRIVATE cxx_std_17)
target_link_libraries(consumer PRIVATE vevore::vevore)
CMAKE
cmake -S "$work/project" -B "$work/build" -G Ninja >/dev/null
cmake --build "$work/build" >/dev/null
output=$(cd "$work" && "$work/build/consumer")
echo "$output"
expected_tail='debug: CVevoreApp...start
debug: CVevoreApp...end'
if [[ "$(tail -n 2 <<<"$output")" != "$expected_tail" ]]; then
  echo "FAILED: the unload texts are missing or out of order"
  exit 1
fi
