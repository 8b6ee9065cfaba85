#!/usr/bin/env bash
# Benchmarks dumphex and packhex against their system-call floors, with xxd
# as a peer. Builds Release in build-release, then times each pair of
# commands in paired runs: A then B, REPS times (default 11), the ratio A/B
# taken pair by pair and its median printed, so that a slow phase of the
# machine hits both commands of a pair alike. Standard output is a pipe.
# Also prints the peak resident set of packhex on short and long lines.
set -euo pipefail
cd "$(dirname "$0")/.."
reps=${REPS:-11}

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DHEXPAIR_TESTS=OFF \
  >/dev/null
cmake --build build-release -j"$(nproc)" >/dev/null
bin=build-release/bin
tools=build-release/bench
measure=$tools/measure

work=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The largest input dumphex takes: 32767 records.
head -c 524272 /dev/urandom >"$work/random.bin"
# Dump listings of 100 MiB (2097152 lines of 50 bytes) and about 1 MiB,
# made by the dump floor, which has no record limit.
head -c $((2097152 * 16)) /dev/urandom >"$work/big.bin"
head -c $((20972 * 16)) /dev/urandom >"$work/small.bin"
"$tools/dump_floor" "$work/big.bin" "$work/big.hex"
"$tools/dump_floor" "$work/small.bin" "$work/small.hex"
rm "$work/big.bin"

# Every measured command must do what it is measured for.
"$bin/dumphex" "$work/random.bin" "$work/check.hex" >/dev/null
"$tools/dump_floor" "$work/random.bin" "$work/floor.hex"
cmp -s "$work/check.hex" "$work/floor.hex" || {
  echo "dump floor and dumphex disagree" >&2
  exit 1
}
"$bin/packhex" "$work/small.hex" "$work/check.bin" >/dev/null
"$tools/pack_floor" "$work/small.hex" "$work/floor.bin" >/dev/null
cmp -s "$work/check.bin" "$work/floor.bin" &&
  cmp -s "$work/check.bin" "$work/small.bin" || {
  echo "pack floor and packhex disagree" >&2
  exit 1
}
rm "$work"/check.* "$work"/floor.*

# One timed run, "wall_seconds peak_KiB". It starts with no output file and
# nothing left to write back from the run before, so that no command pays
# for another one's output.
run_once() {
  rm -f "$work/out"
  sync
  "$measure" "$@"
}

# paired NAME "A" "B": a warm-up run of each, then REPS pairs, each line of
# NAME.pairs holding the wall times of A and B.
paired() {
  local name=$1 a=$2 b=$3
  run_once $a >/dev/null
  run_once $b >/dev/null
  : >"$work/$name.pairs"
  for ((i = 0; i < reps; i++)); do
    local ta tb
    ta=$(run_once $a | cut -d' ' -f1)
    tb=$(run_once $b | cut -d' ' -f1)
    echo "$ta $tb" >>"$work/$name.pairs"
  done
}

median() { # reads numbers, one a line
  sort -g | awk '{v[NR] = $1}
    END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# report NAME LABEL_A LABEL_B [TARGET]: medians of A, of B and of A/B.
report() {
  local p=$work/$1.pairs ta tb r
  ta=$(cut -d' ' -f1 "$p" | median)
  tb=$(cut -d' ' -f2 "$p" | median)
  r=$(awk '{printf "%.6f\n", $1 / $2}' "$p" | median)
  printf '%-40s %8.3f s   %-14s %8.3f s   ratio %.3f' "$2" "$ta" "$3" "$tb" "$r"
  if [ $# -ge 4 ]; then
    printf '   (target <= %s: %s)' "$4" \
      "$(awk -v r="$r" -v t="$4" 'BEGIN {print (r <= t) ? "met" : "MISSED"}')"
  fi
  echo
}

out=$work/out
paired dump "$bin/dumphex $work/random.bin $out" \
  "$tools/dump_floor $work/random.bin $out"
paired pack "$bin/packhex $work/big.hex $out" \
  "$tools/pack_floor $work/big.hex $out"
paired dump_xxd "$bin/dumphex $work/random.bin $out" \
  "xxd -p -c16 -u $work/random.bin $out"
paired pack_xxd "$bin/packhex $work/big.hex $out" \
  "xxd -r -p $work/big.hex $out"

echo "machine: $(nproc) CPUs," \
  "$(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "paired runs ($reps pairs, A then B), medians; standard output a pipe"
report dump "dumphex, 524272-byte file" "dump floor" 1.1
report pack "packhex, 100 MiB dump listing" "pack floor" 1.1
report dump_xxd "dumphex, 524272-byte file" "xxd -p -c16 -u"
report pack_xxd "packhex, 100 MiB dump listing" "xxd -r -p"

# Peak resident set: the largest of three runs.
peak() {
  for _ in 1 2 3; do run_once "$@" | cut -d' ' -f2; done | sort -g | tail -1
}
small=$(peak "$bin/packhex" "$work/small.hex" "$out")
big=$(peak "$bin/packhex" "$work/big.hex" "$out")
d=$((big - small))
echo "packhex peak RSS: 1 MiB listing $small KiB, 100 MiB listing $big KiB," \
  "difference $d KiB (target within 1024: $( ((${d#-} <= 1024)) && echo met || echo MISSED))"

# A listing of one line: a line is held whole, and its bytes wait until its
# end. Data lines of "41 " tokens and a comment line.
rm "$work/big.hex" "$work/small.hex"
for mib in 10 50; do
  head -c $((mib << 20)) < <(yes 41 | tr '\n' ' ') >"$work/line.hex"
  printf '\r\n' >>"$work/line.hex"
  p=$(peak "$bin/packhex" "$work/line.hex" "$out")
  echo "packhex peak RSS, one data line of $mib MiB: $p KiB," \
    "$(awk -v p="$p" -v m="$mib" 'BEGIN {printf "%.2f", p / (m * 1024)}') x the line"
done
{
  printf '; '
  head -c $((50 << 20)) < <(yes x | tr -d '\n')
  printf '\r\n'
} >"$work/line.hex"
p=$(peak "$bin/packhex" "$work/line.hex" "$out")
echo "packhex peak RSS, one comment line of 50 MiB: $p KiB," \
  "$(awk -v p="$p" 'BEGIN {printf "%.2f", p / (50 * 1024)}') x the line"
