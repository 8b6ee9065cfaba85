#!/usr/bin/env bash
# Benchmarks dumphex and packhex against their system-call floors and xxd.
# Builds Release in build-release, alternates the commands over REPS runs
# (default 11) and prints median wall times, their ratios and the largest
# peak resident set of packhex.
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
"$tools/pack_floor" "$work/small.hex" "$work/floor.bin"
cmp -s "$work/check.bin" "$work/floor.bin" &&
  cmp -s "$work/check.bin" "$work/small.bin" || {
  echo "pack floor and packhex disagree" >&2
  exit 1
}

declare -A cmd
cmd[dumphex]="$bin/dumphex $work/random.bin $work/out.hex"
cmd[dump_floor]="$tools/dump_floor $work/random.bin $work/out.hex"
cmd[xxd_p]="xxd -p -c16 -u $work/random.bin $work/out.hex"
cmd[packhex]="$bin/packhex $work/big.hex $work/out.bin"
cmd[pack_floor]="$tools/pack_floor $work/big.hex $work/out.bin"
cmd[xxd_r]="xxd -r -p $work/big.hex $work/out.bin"
cmd[rss_small]="$bin/packhex $work/small.hex $work/out.bin"
cmd[rss_big]="$bin/packhex $work/big.hex $work/out.bin"
order=(dumphex dump_floor xxd_p packhex pack_floor xxd_r rss_small rss_big)

# Each run starts with no output file and nothing left to write back from
# the run before, so that no command pays for another one's output.
measure_one() {
  rm -f "$work/out.hex" "$work/out.bin"
  sync
  $measure ${cmd[$1]} >>"$work/$1.times"
}

# Warm the page cache once, then alternate: one run of every command per
# repetition, starting one command further each time, so that a slow phase
# of the machine or a neighbour in the order hits all of them alike.
for name in "${order[@]}"; do $measure ${cmd[$name]} >/dev/null; done
n=${#order[@]}
for ((i = 0; i < reps; i++)); do
  for ((k = 0; k < n; k++)); do
    measure_one "${order[(i + k) % n]}"
  done
done

median() { # column file
  cut -d' ' -f"$1" "$2" | sort -g | awk '{v[NR] = $1}
    END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}
declare -A wall rss
for name in "${order[@]}"; do
  wall[$name]=$(median 1 "$work/$name.times")
  rss[$name]=$(cut -d" " -f2 "$work/$name.times" | sort -g | tail -1)
done
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.3f", a / b}'; }
verdict() { awk -v r="$1" -v t="$2" 'BEGIN {print (r <= t) ? "met" : "MISSED"}'; }

echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "medians of $reps alternating runs, standard output on /dev/null"
printf '%-36s %10s\n' "command" "wall (s)"
printf '%-36s %10s\n' "dumphex, 524272-byte file" "${wall[dumphex]}"
printf '%-36s %10s\n' "dump floor" "${wall[dump_floor]}"
printf '%-36s %10s\n' "xxd -p -c16 -u" "${wall[xxd_p]}"
printf '%-36s %10s\n' "packhex, 100 MiB listing" "${wall[packhex]}"
printf '%-36s %10s\n' "pack floor" "${wall[pack_floor]}"
printf '%-36s %10s\n' "xxd -r -p" "${wall[xxd_r]}"
r=$(ratio "${wall[dumphex]}" "${wall[dump_floor]}")
echo "dumphex / dump floor:      $r (target <= 1.15: $(verdict "$r" 1.15))"
echo "dumphex / xxd -p:          $(ratio "${wall[dumphex]}" "${wall[xxd_p]}")"
r=$(ratio "${wall[packhex]}" "${wall[pack_floor]}")
echo "packhex / pack floor:      $r (target <= 1.2: $(verdict "$r" 1.2))"
echo "packhex / xxd -r -p:       $(ratio "${wall[packhex]}" "${wall[xxd_r]}")"
d=$((rss[rss_big] - rss[rss_small]))
echo "packhex peak RSS: 1 MiB listing ${rss[rss_small]} KiB," \
  "100 MiB listing ${rss[rss_big]} KiB, difference $d KiB" \
  "(target within 1024: $( ((${d#-} <= 1024)) && echo met || echo MISSED))"
