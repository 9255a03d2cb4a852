#!/usr/bin/env bash
# Builds the vevore tool into build/ and runs a short session on the bundled
# examples: convert the INI file to an XML profile, read a key, set one, and
# list the result. The examples themselves stay untouched; the session works
# on copies in a scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh
if [[ -f build/CMakeCache.txt ]]; then
    cmake -S . -B build >/dev/null
else
    cmake -S . -B build -G Ninja >/dev/null
fi
cmake --build build -j "$(nproc)" --target vevore_tool

session=$(mktemp -d)
trap 'rm -rf "$session"' EXIT
cp examples/settings.ini "$session/"
cd "$session"

vevore() {
    echo "\$ vevore $*"
    "$root/build/tools/vevore" "$@"
    echo
}

vevore convert settings.ini settings.xml
vevore get settings.xml Window Title
vevore set settings.xml Window Width 1280
vevore list settings.xml Window
vevore list settings.xml
