#!/bin/sh
# Builds the .deb with cpack and runs lintian on it at its default level,
# where a clean package prints nothing: any line it prints fails the test.
set -eu
build=$1 lintian=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-lintian.XXXXXX")
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
# CI runs as root; lintian only advises against that.
status=0
"$lintian" --allow-root --fail-on error,warning "$work"/hexpair_*.deb \
  >"$work/out" 2>&1 || status=$?
cat "$work/out"
[ "$status" -eq 0 ] && [ ! -s "$work/out" ]
