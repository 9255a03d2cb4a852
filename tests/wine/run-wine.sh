#!/usr/bin/env bash
# Runs a Windows program of the cross tree under wine, in a throw-away wine
# prefix that the test fixture creates and removes.
#   run-wine.sh PREFIX --create | --remove
#   run-wine.sh PREFIX PROGRAM.exe [ARGS...]     (runs in the program's folder)
# WINEDEBUG is -all unless the caller sets it.
set -euo pipefail
export WINEPREFIX=$1
shift
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# No prompts to install the browser or .NET engines into the prefix.
export WINEDLLOVERRIDES="mscoree,mshtml="
case $1 in
  --create)
    rm -rf "$WINEPREFIX"
    wineboot --init
    wineserver --wait
    ;;
  --remove)
    wineserver --kill 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    ;;
  *)
    cd "$(dirname "$1")"
    exec wine "$@"
    ;;
esac
