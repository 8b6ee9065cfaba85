#!/usr/bin/env bash
# What replacing an existing output costs: each program writes an output of
# 16 MiB over an existing one, which it replaces (a new file, its fsync and
# its rename), against the same run over an existing one with a second
# link, which it cuts and writes in place as every existing output was
# written before. In /dev/shm, where fsync has nothing to wait for, and on
# disk (TMPDIR, else /var/tmp), each run after a sync. Timed as run.sh times
# its pairs: A then B, REPS times (default 11), pinned to one processor
# (BENCH_CPU), the medians of A, of B and of the ratios A/B pair by pair.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
reps=${REPS:-11}
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DHEXPAIR_TESTS=OFF \
  >/dev/null
cmake --build build-release -j"$(nproc)" >/dev/null
bin=$root/build-release/bin
measure=$root/build-release/bench/measure
cpu=${BENCH_CPU:-$(taskset -cp $$ | sed 's/.*[^0-9]//')}

shm=$(mktemp -d /dev/shm/hexpair-replace.XXXXXX)
disk=$(mktemp -d "${TMPDIR:-/var/tmp}/hexpair-replace.XXXXXX")
trap 'rm -rf "$shm" "$disk"' EXIT

median() { sort -g | awk '{v[NR] = $1}
  END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# One timed run over an existing output of 16 MiB: "replaced" as it is,
# "in place" with a second link.
run_over() { # replaced|in-place COMMAND...
  local how=$1
  shift
  rm -f out other
  head -c $((16 << 20)) /dev/zero >out
  [ "$how" = replaced ] || ln out other
  sync
  taskset -c "$cpu" "$measure" "$@" | cut -d' ' -f1
}

echo "| where | program, 16 MiB output | pairs | replaced (s) | in place (s) | ratio |"
echo "|---|---|---|---|---|---|"
for where in "$shm" "$disk"; do
  cd "$where"
  # 16 MiB of output each: the listing of 335,544 records for dumphex, the
  # bytes of a dump listing for packhex.
  head -c $((335544 * 16)) /dev/urandom >in.bin
  head -c $((16 << 20)) /dev/urandom >bytes.bin
  "$bin/dumphex" -q --buffered bytes.bin in.hex
  rm bytes.bin
  for command in "dumphex -q --buffered in.bin out" "dumphex -q in.bin out" \
    "packhex -q --buffered in.hex out" "packhex -q in.hex out"; do
    read -r -a words <<<"$command"
    words[0]=$bin/${words[0]}
    : >pair.times
    run_over replaced "${words[@]}" >/dev/null
    run_over in-place "${words[@]}" >/dev/null
    for ((i = 0; i < reps; i++)); do
      a=$(run_over replaced "${words[@]}")
      b=$(run_over in-place "${words[@]}")
      echo "$a $b" >>pair.times
    done
    printf '| %s | %s | %d | %.5f | %.5f | %.3f |\n' \
      "$([ "$where" = "$shm" ] && echo /dev/shm || echo disk)" "$command" \
      "$reps" "$(cut -d' ' -f1 pair.times | median)" \
      "$(cut -d' ' -f2 pair.times | median)" \
      "$(awk '{printf "%.6f\n", $1 / $2}' pair.times | median)"
  done
done
