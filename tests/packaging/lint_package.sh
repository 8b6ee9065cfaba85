#!/bin/sh
# Builds the .deb with cpack, under umask 022 and under 002, and runs
# lintian on each at its default level, where a clean package prints
# nothing: any line it prints fails the test.
set -eu
build=$1 lintian=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-lintian.XXXXXX")
trap 'rm -rf "$work"' EXIT
status=0
for mask in 022 002; do
  (umask "$mask" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/$mask" >/dev/null)
  # CI runs as root; lintian only advises against that.
  lint=0
  "$lintian" --allow-root --fail-on error,warning "$work/$mask"/hexpair_*.deb \
    >"$work/out" 2>&1 || lint=$?
  if [ "$lint" -ne 0 ] || [ -s "$work/out" ]; then
    echo "packed under umask $mask:"
    cat "$work/out"
    status=1
  fi
done
exit $status
