#!/usr/bin/env bash
# Installs a built vevore tree into a fresh prefix and builds this consumer
# against it twice, through the CMake package and through pkg-config, then
# runs both builds. Each run must pass its own checks and, at exit, show the
# library's two unload texts in order.
#   build-against-install.sh BUILD_TREE WORK_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
tree=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix

cmake --install "$tree" --prefix "$prefix" >/dev/null

cmake -S "$here" -B "$work/cmake-build" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build "$work/cmake-build" >/dev/null

pc_dir=$(dirname "$(find "$prefix" -name vevore.pc | head -n1)")
flags=$(PKG_CONFIG_PATH=$pc_dir pkg-config --cflags --libs vevore)
libdir=$(PKG_CONFIG_PATH=$pc_dir pkg-config --variable=libdir vevore)
# shellcheck disable=SC2086
c++ -std=c++17 -o "$work/pkgconfig-consumer" "$here/main.cpp" $flags -Wl,-rpath,"$libdir"

expected_tail='debug: CVevoreApp...start
debug: CVevoreApp...end'
status=0
for program in "$work/cmake-build/consumer" "$work/pkgconfig-consumer"; do
  echo "== $program"
  if ! output=$(cd "$work" && "$program"); then status=1; fi
  echo "$output"
  if [[ "$(tail -n 2 <<<"$output")" != "$expected_tail" ]]; then
    echo "FAILED: the unload texts are missing or out of order"
    status=1
  fi
done
exit $status
