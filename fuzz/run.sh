#!/usr/bin/env bash
# Runs one fuzz target for a given time: run.sh BIN_DIR TARGET SECONDS [WORK]
# (TARGET is listing, round_trip, wrap or image). New inputs go to WORK/TARGET, the
# seeds stay as they are; a crash input lands in WORK as crash-*.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bin_dir="$1" target="$2" seconds="$3"
work="${4:-$here/../build-fuzz/fuzz-work}"
mkdir -p "$work/$target"
exec "$bin_dir/fuzz_$target" -max_total_time="$seconds" -max_len=4096 \
  -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/" "$work/$target" \
  "$here/corpus/$target" "$here/regressions/$target"
