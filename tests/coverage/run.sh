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
# Tests that run apart, one at a time and after the others: each puts
# around the program what meets gcov's own file calls and allocations at
# the end of each run, which the preloads then pass over (the fault walk's
# count files, the out-of-memory preload's way out after main), or a limit
# on memory or files. Each must pass. One ctest pattern a line, run in this
# order; a new test of that kind joins here.
apart=(
  '^faults\.FaultInjection\.'
  '^e2e\.StartUp\.MemoryMessageWhenNoMemoryCanBeHad$'
  '^e2e\.StartUp\.MemoryThatRunsOutOnTheWay$'
  '^e2e\.StartUp\.AWrappedNameTakesNoMemory$'
  '^e2e\.Pack\.MemoryThatRunsOutOnALongLineAtEachPlace$'
  '^e2e\.StartUp\.MemoryWithoutTheExceptionPool$'
  '^e2e\.StartUp\.MemoryOfASmallStack$'
  '^e2e\.Pack\.ALineLargerThanMemoryEndsInError14$'
  '^e2e\.Images\.AnImageThatDoesNotFitEndsIn14$'
  '^e2e\.Dump\.TooManyOpenFiles$'
  # A file-size limit cuts gcov's own files too, and every run after it
  # would find them spoilt: this one runs last.
  '^e2e\.Dump\.AFileSizeLimitKeepsEveryLineWrittenBeforeIt$'
)
# Tests that cannot pass under gcov, not run here: the pattern, and why.
declare -A cannot_pass=(
  ['^e2e\.StartUp\.MemoryUnderEachAddressSpaceLimit$']="its runs at the edge \
of the address space the program needs leave gcov none to write the counts \
with as the process ends, and the process dies there"
)
unrun=("${!cannot_pass[@]}")
# Each pattern must still name a test, so that the lists do not outlive
# their tests.
for pattern in "${apart[@]}" "${unrun[@]}"; do
  ctest --test-dir "$build" -N -R "$pattern" | grep -q '^Total Tests: [1-9]' ||
    { echo "$0: no test matches '$pattern'" >&2; exit 1; }
done
kept_out=$(IFS='|' && echo "${apart[*]}|${unrun[*]}")
failed=()
# Runs the tests a pattern selects (-E: all but those), one at a time, as
# the programs' counts from runs that end together could be written over
# each other; the names of those that fail join $failed.
run_tests() {
  local out
  out=$(mktemp)
  if ! ctest --test-dir "$build" -j 1 --output-on-failure "$@" >"$out"; then
    # What failed, with its output, here; the passes only in the log.
    grep -v -e '^ *Start ' -e ' Passed ' "$out" >&2
    mapfile -t -O "${#failed[@]}" failed < <(
      sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (.*)$/\1/p' "$out")
    # A ctest that fails naming no test (none found) fails the script too.
    grep -q '^[[:space:]]*[0-9]* - .* (' "$out" || failed+=("ctest $*")
  fi
  cat "$out" >>"$build/ctest.log"
  rm -f "$out"
}
: >"$build/ctest.log"
run_tests -E "$kept_out"
for pattern in "${apart[@]}"; do
  run_tests -R "$pattern"
done
for pattern in "${unrun[@]}"; do
  echo "not run under gcov: $pattern: ${cannot_pass[$pattern]}"
done
if ((${#failed[@]})); then
  echo "$0: ${#failed[@]} tests failed under gcov (their output in $build/ctest.log):" >&2
  printf '  %s\n' "${failed[@]}" >&2
  exit 1
fi
mkdir -p "$build/coverage"
# Exception edges are the compiler's, not the code's.
gcovr -r . "$build" --filter 'shell/' --filter 'dumphex/' --filter 'packhex/' \
  --exclude-throw-branches --exclude-unreachable-branches \
  --html-details "$build/coverage/index.html" \
  --txt "$build/coverage/summary.txt" --print-summary
cat "$build/coverage/summary.txt"
