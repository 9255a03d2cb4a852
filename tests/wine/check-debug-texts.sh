#!/usr/bin/env bash
# Runs the probe (debug_texts_probe.exe) with wine's trace of the debugger
# output and checks the whole sequence of texts: none while vevore.dll loads,
# "CVevoreApp...start" then "CVevoreApp...end" while it unloads.
#   check-debug-texts.sh PREFIX PROBE.exe
set -euo pipefail
here=$(dirname "$0")
trace=$(WINEDEBUG=+debugstr "$here/run-wine.sh" "$1" "$2" 2>&1 >/dev/null)
texts=$(sed -n 's/^.*:debugstr:OutputDebugStringA "\(.*\)"$/\1/p' <<<"$trace")
expected='probe: loading
probe: loaded
CVevoreApp...start
CVevoreApp...end
probe: unloaded'
if [[ "$texts" != "$expected" ]]; then
  echo "debugger texts differ; expected:"
  echo "$expected"
  echo "got:"
  echo "$texts"
  exit 1
fi
echo "debugger texts as expected"
