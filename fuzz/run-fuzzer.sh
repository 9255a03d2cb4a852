#!/usr/bin/env bash
# run-fuzzer.sh BINARY SEED_DIR SECONDS
# Runs a libFuzzer binary for a bounded time. New inputs go to a scratch
# folder, so the committed seed corpus stays as it is.
set -euo pipefail
binary=$1 seeds=$2 seconds=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$seeds"
exec "$binary" -max_total_time="$seconds" -rss_limit_mb=4096 -timeout=30 \
  -print_final_stats=1 "$scratch" "$seeds"
