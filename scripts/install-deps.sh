#!/usr/bin/env bash
# Installs, as root on Debian 12, everything the build, the tests and the
# benchmarks need; with --tool, only what building the vevore tool needs.
# Packages already installed are left alone, so a second run costs nothing.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive

# Installs the packages named that are not installed yet.
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if ((${#missing[@]})); then
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  fi
}

# What the vevore tool alone needs (scripts/install-deps.sh --tool, as
# scripts/demo.sh runs it): a first run on a fresh machine stays short.
TOOL_PACKAGES=(cmake ninja-build g++ libcli11-dev)
if [[ ${1:-} == --tool ]]; then
  install_missing "${TOOL_PACKAGES[@]}"
  exit 0
fi

install_missing \
  "${TOOL_PACKAGES[@]}" clang libclang-rt-14-dev \
  libgtest-dev libbenchmark-dev \
  libpugixml-dev libinih-dev libsimpleini-dev \
  binutils python3 pkg-config

# The 32-bit vevore.dll is cross-built with mingw-w64 and its test suite runs
# under wine, which needs the i386 architecture for wine32.
dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
install_missing \
  g++-mingw-w64-i686-posix binutils-mingw-w64-i686 googletest \
  wine wine32:i386
