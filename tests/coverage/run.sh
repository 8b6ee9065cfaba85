#!/usr/bin/env bash
# Line and branch coverage of the product code (shell/, dumphex/, packhex/)
# from the whole test suite, the runs of the programs that the tests start
# included. Builds into build-coverage; the report goes to
# build-coverage/coverage/ (index.html, and summary.txt printed here).
# Needs gcovr (Debian: gcovr). Not part of CI: it is for reading.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-coverage
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DHEXPAIR_COVERAGE=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
find "$build" -name '*.gcda' -delete
# One at a time: the programs' counts from runs that end together could be
# written over each other. The tests that preload a library cannot hold
# under gcov, whose own file calls and allocations at the end of each run
# the library sees (the fault walk counts them, the memory preload fails
# them): their runs still count, and the others must pass.
preloads='FaultInjection|StartUp.Memory'
ctest --test-dir "$build" -j 1 --output-on-failure -E "$preloads" \
  >"$build/ctest.log" || { tail -30 "$build/ctest.log"; exit 1; }
ctest --test-dir "$build" -j 1 -R "$preloads" >>"$build/ctest.log" || true
mkdir -p "$build/coverage"
# Exception edges are the compiler's, not the code's.
gcovr -r . "$build" --filter 'shell/' --filter 'dumphex/' --filter 'packhex/' \
  --exclude-throw-branches --exclude-unreachable-branches \
  --html-details "$build/coverage/index.html" \
  --txt "$build/coverage/summary.txt" --print-summary
cat "$build/coverage/summary.txt"
