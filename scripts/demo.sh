#!/usr/bin/env bash
# Builds the vevore tool alone into build-tool/ (installing only what that
# needs) and runs a short session on the bundled examples: convert the INI
# file to an XML profile, read a key, set one, and list the result. The
# examples themselves stay untouched; the session works on copies in a
# scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-deps.sh --tool
# A tree of its own, without the tests, benchmarks and examples (and their
# packages); build/ stays the full tree that scripts/test-all.sh makes.
cmake -S . -B build-tool -G Ninja -DCMAKE_BUILD_TYPE=Release -DVEVORE_BUILD_TESTS=OFF \
    -DVEVORE_BUILD_BENCH=OFF -DVEVORE_BUILD_EXAMPLES=OFF -DVEVORE_BUILD_TOOLS=ON >/dev/null
cmake --build build-tool -j "$(nproc)" --target vevore_tool
echo "The tool is build-tool/tools/vevore, with build-tool/libvevore.so;"
echo "cmake --install build-tool --prefix DIR puts both into DIR/bin and DIR/lib."
echo

session=$(mktemp -d)
trap 'rm -rf "$session"' EXIT
cp examples/settings.ini "$session/"
cd "$session"

vevore() {
    echo "\$ vevore $*"
    "$root/build-tool/tools/vevore" "$@"
    echo
}

vevore convert settings.ini settings.xml
vevore get settings.xml Window Title
vevore set settings.xml Window Width 1280
vevore list settings.xml Window
vevore list settings.xml
