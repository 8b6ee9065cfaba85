#!/usr/bin/env bash
# Line and branch coverage of the product code (shell/, dumphex/, packhex/)
# from the whole test suite, the runs of the programs that the tests start
# included. Builds into build-coverage; the report goes to
# build-coverage/coverage/ (index.html, and summary.txt printed here), the
# tests' output to build-coverage/ctest.log. Needs gcovr (Debian: gcovr);
# .ci/run runs it.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=build-coverage
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Debug -DHEXPAIR_COVERAGE=ON \
  -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
find "$build" -name '*.gcda' -delete
# Tests that cannot hold under gcov, whose own file calls and allocations
# at the end of each run meet what the test puts around the program: a
# preloaded library (the fault walk counts gcov's calls, the out-of-memory
# preload fails its allocations and the program dies in gcov's write-out)
# or a limit on memory or files. Their runs still count; every other test
# must pass. One ctest pattern a line; a new test of that kind joins here.
apart=(
  '^faults\.FaultInjection\.'
  '^e2e\.StartUp\.MemoryMessageWhenNoMemoryCanBeHad$'
  '^e2e\.StartUp\.MemoryThatRunsOutOnTheWay$'
  '^e2e\.StartUp\.AWrappedNameTakesNoMemory$'
  '^e2e\.Pack\.MemoryThatRunsOutOnALongLineAtEachPlace$'
  '^e2e\.StartUp\.MemoryUnderEachAddressSpaceLimit$'
  '^e2e\.StartUp\.MemoryWithoutTheExceptionPool$'
  '^e2e\.StartUp\.MemoryOfASmallStack$'
  '^e2e\.Pack\.ALineLargerThanMemoryEndsInError14$'
  '^e2e\.Dump\.TooManyOpenFiles$'
  # A file-size limit cuts gcov's own files too, and every run after it
  # would find them spoilt: these run last.
  '^e2e\.Dump\.AFileSizeLimitKeepsEveryLineWrittenBeforeIt$'
)
# Each pattern must still name a test, so that the set does not outlive
# its tests.
for pattern in "${apart[@]}"; do
  ctest --test-dir "$build" -N -R "$pattern" | grep -q '^Total Tests: [1-9]' ||
    { echo "$0: no test matches '$pattern'" >&2; exit 1; }
done
apart_tests=$(IFS='|' && echo "${apart[*]}")
# One at a time: the programs' counts from runs that end together could be
# written over each other.
ctest --test-dir "$build" -j 1 --output-on-failure -E "$apart_tests" \
  >"$build/ctest.log" || { tail -30 "$build/ctest.log"; exit 1; }
ctest --test-dir "$build" -j 1 -R "$apart_tests" >>"$build/ctest.log" || true
mkdir -p "$build/coverage"
# Exception edges are the compiler's, not the code's.
gcovr -r . "$build" --filter 'shell/' --filter 'dumphex/' --filter 'packhex/' \
  --exclude-throw-branches --exclude-unreachable-branches \
  --html-details "$build/coverage/index.html" \
  --txt "$build/coverage/summary.txt" --print-summary
cat "$build/coverage/summary.txt"
