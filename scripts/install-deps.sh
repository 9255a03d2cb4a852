#!/usr/bin/env bash
# Installs, as root on Debian 12, everything the build, the tests and the
# benchmarks need.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev
  libgtest-dev libbenchmark-dev
  libpugixml-dev libinih-dev libsimpleini-dev libcli11-dev
  binutils python3 pkg-config
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# --- Windows build and run ---------------------------------------------------
# The 32-bit vevore.dll is cross-built with mingw-w64 and its test suite runs
# under wine, which needs the i386 architecture for wine32.
win_packages=(
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 googletest
  wine wine32:i386
)
dpkg --print-foreign-architectures | grep -qx i386 || {
  dpkg --add-architecture i386
  apt-get update -qq
}
win_missing=()
for p in "${win_packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || win_missing+=("$p")
done
if ((${#win_missing[@]})); then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${win_missing[@]}"
fi
