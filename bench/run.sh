#!/usr/bin/env bash
# Benchmarks dumphex and packhex against their floors, with xxd as a peer.
# A floor (bench/dump_floor.c, bench/pack_floor.c) makes exactly the system
# calls of its program, start-up and screen included, with the least work
# between them; before anything is timed this script checks that each floor
# writes the program's output and screen, and, with strace, that it makes
# the program's calls.
#
# Builds Release in build-release, then times each pair of commands in
# paired runs: A then B, REPS times (default 11; REPS_SMALL, default 101,
# for the small files, whose runs take about a millisecond), the ratio A/B
# taken pair by pair and its median printed, so that a slow phase of the
# machine hits both commands of a pair alike. Every run is pinned to one
# processor (BENCH_CPU, by default the last one this shell may use), works
# in a folder in /dev/shm, so that no write-back of the disk takes part, and
# has a pipe as standard output, which bench/measure drains. ON_DISK=1 adds
# a pass with the output on disk (in TMPDIR, else /var/tmp), each run after
# a sync; BUFFERED_ONLY=1 times the rows of --buffered alone
# (bench/buffered_rows.sh), after all the same checks. Also prints the
# peak resident set of packhex on short and long lines.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
reps=${REPS:-11}
reps_small=${REPS_SMALL:-101}
# The floors write the Russian screen of the C locale, so the programs are
# timed on it whatever the caller's locale.
# shellcheck disable=SC2046 # one name a word
unset LANGUAGE LANG $(compgen -e | grep '^LC_' || true)

cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DHEXPAIR_TESTS=OFF \
  >/dev/null
cmake --build build-release -j8 >/dev/null # the machine may be shared
bin=$root/build-release/bin
tools=$root/build-release/bench
measure=$tools/measure

# The last number of the affinity list, e.g. 14 of "0-14".
cpu=${BENCH_CPU:-$(taskset -cp $$ | sed 's/.*[^0-9]//')}

work=$(mktemp -d /dev/shm/hexpair-bench.XXXXXX)
disk=
trap 'rm -rf "$work" ${disk:+"$disk"}' EXIT
# Every command runs in the work folder with short names, which both the
# programs and the floors show as given in the announcement, in one line.
cd "$work"

echo "making the inputs in $work ..." >&2
# Small files, the typical input, and their listings; xxd's own listings
# for xxd -r.
head -c 100 /dev/urandom >s100.bin
head -c 4096 /dev/urandom >s4k.bin
for f in s100 s4k; do
  "$bin/dumphex" -q $f.bin $f.hex
  xxd $f.bin $f.xxd
  xxd -p $f.bin $f.xxd-p
done
: >empty.bin
# 32767 records, and 16 MiB.
head -c 524272 /dev/urandom >random.bin
head -c $((16 << 20)) /dev/urandom >r16m.bin
# Dump listings of 100 MiB (2097152 lines of 50 bytes), with and without
# addresses, and of about 1 MiB, made side by side.
head -c $((2097152 * 16)) /dev/urandom >big.bin
head -c $((20972 * 16)) /dev/urandom >small.bin
"$tools/dump_floor" -q big.bin big.hex &
dump1=$!
"$bin/dumphex" -q --addresses big.bin big.addr.hex &
dump2=$!
"$tools/dump_floor" -q small.bin small.hex
wait $dump1
wait $dump2

# Hand-written listing shapes of 16 MiB each (whole lines), cut from a dump
# listing: NAME BYTES_PER_SOURCE_LINE BYTES_PER_SHAPE_LINE SED_SCRIPT.
head -c $((500000 * 16)) /dev/urandom >source.bin
"$tools/dump_floor" -q source.bin source.hex
shape() {
  local lines=$(((16 << 20) / $2))
  head -n $lines source.hex | sed "$3" >"shape.$1.hex"
  head -c $((lines * 16)) source.bin >"shape.$1.bin"
  # The same shape, short, for the comparison of the calls.
  head -n 3000 "shape.$1.hex" >"shape.$1.short.hex"
}
shape lower 50 'y/ABCDEF/abcdef/'
shape blank 52 's/\r$/\r\n\r/'          # an empty line after each
shape digit 34 's/.\(.\) /\1 /g'        # one-digit tokens, 16 a line
shape zeros 146 's/\([0-9A-F][0-9A-F]\) /000000\1 /g'
shape token 64 's/ \r$//; s/ /\r\n/g; s/$/\r/' # one token a line
shape ablf 48 's/ \r$//; s/ /\n/g; y/ABCDEF/abcdef/' # the same, ab LF
shapes=(lower blank digit zeros token ablf)
# Only for --buffered: a listing of dumphex --addresses --ascii, its labels
# of one width (six digits from 100000h), 79 characters a line.
"$bin/dumphex" -q --addresses --ascii --origin=100000 source.bin source.aa.hex
head -n $(((16 << 20) / 79)) source.aa.hex >shape.aa.hex
head -n 3000 shape.aa.hex >shape.aa.short.hex
rm source.bin source.hex source.aa.hex
# What the pack floor must get right besides: comments, labels, lone CR and
# lone LF, separators that are no blank, empty lines, the end mark.
for _ in $(seq 200); do
  printf '; comment 0G\r\n# another\n/0100: B4 09 ba 09\r01\tCD!21"CD 20\n'
  printf '\r\n  \t\r/x 0041 7 ff 000000AB\r\n\n'
done >mixed.hex
printf 'AB CD\x1a; after the end mark\r\n' >>mixed.hex

# Every measured command must do what it is measured for: the program and
# its floor write the same output and the same screen.
fail() {
  echo "$*" >&2
  exit 1
}
# Commands are given as one string each and split into words on purpose.
# same_output "A" "B" [EXPECTED]
# shellcheck disable=SC2086
same_output() {
  rm -f out
  $1 >a.screen || fail "failed: $1"
  mv out a.out
  $2 >b.screen || fail "failed: $2"
  cmp -s a.out out || fail "output differs: $1 / $2"
  cmp -s a.screen b.screen || fail "screen differs: $1 / $2"
  if [ $# -ge 3 ]; then cmp -s a.out "$3" || fail "wrong output: $1"; fi
  rm -f a.out out a.screen b.screen
}
echo "checking outputs ..." >&2
for q in "" -q; do
  for f in s100 s4k; do
    same_output "$bin/dumphex $q $f.bin out" "$tools/dump_floor $q $f.bin out" \
      $f.hex
    same_output "$bin/packhex $q $f.hex out" "$tools/pack_floor $q $f.hex out"
  done
  for s in "${shapes[@]}"; do
    same_output "$bin/packhex $q shape.$s.hex out" \
      "$tools/pack_floor $q shape.$s.hex out"
  done
  same_output "$bin/packhex $q mixed.hex out" "$tools/pack_floor $q mixed.hex out"
done
for s in lower blank zeros token ablf; do
  "$tools/pack_floor" -q shape.$s.hex out
  cmp -s out shape.$s.bin || fail "shape $s does not pack to its bytes"
done
same_output "$bin/dumphex random.bin out" "$tools/dump_floor random.bin out"
same_output "$bin/dumphex r16m.bin out" "$tools/dump_floor r16m.bin out"
same_output "$bin/packhex big.hex out" "$tools/pack_floor big.hex out" big.bin
same_output "$bin/packhex small.hex out" "$tools/pack_floor small.hex out" \
  small.bin
# The listings with addresses pack, with their check, to the input's bytes.
"$bin/packhex" -q --check-addresses big.addr.hex out
cmp -s out big.bin || fail "packhex --check-addresses: other bytes"
"$bin/dumphex" -q --addresses random.bin check.hex
"$bin/packhex" -q --check-addresses check.hex out
cmp -s out random.bin || fail "dumphex --addresses: other bytes"
# The listing with its text column packs, the text a comment after the
# bytes, to the bytes of the one without it.
"$bin/dumphex" -q random.bin random.hex
"$bin/dumphex" -q --ascii random.bin random.ascii.hex
"$bin/packhex" -q random.ascii.hex out
cmp -s out random.bin || fail "packhex of the --ascii listing: other bytes"
# xxd gives back its input; it writes into an existing output without
# cutting it, and every timed run starts without one.
for f in s100 s4k; do
  rm -f out
  xxd -r $f.xxd out
  cmp -s out $f.bin || fail "xxd -r does not give $f.bin back"
  rm -f out
  xxd -r -p $f.xxd-p out
  cmp -s out $f.bin || fail "xxd -r -p does not give $f.bin back"
done
rm -f out check.hex

# The call lists after the dynamic loader's (from its unmapping of
# ld.so.cache on), with addresses and random bytes left out; a writev of
# one piece is the write of it.
call_list() {
  awk 'f {print} / munmap\(/ {f = 1}' "$1" | sed -E '
    s/^[0-9]+ +//
    s/0x[0-9a-f]+/ADDR/g
    s/^getrandom\("[^"]*"/getrandom(RANDOM/
    s/^writev\(([0-9]+), \[\{iov_base=(.*), iov_len=([0-9]+)\}\], 1\)/write(\1, \2, \3)/
    s/ +=/ =/'
}
# same_calls "A" "B": run as they are timed, standard output a pipe.
# shellcheck disable=SC2086
same_calls() {
  rm -f out
  strace -f -s 100000 -o a.trace $1 2>/dev/null | cat >/dev/null
  rm -f out
  strace -f -s 100000 -o b.trace $2 2>/dev/null | cat >/dev/null
  call_list a.trace >a.calls
  call_list b.trace >b.calls
  diff a.calls b.calls >calls.diff ||
    fail "calls differ: $1 / $2 (first differences:)" \
      "$(head -6 calls.diff | cut -c1-200)"
  checked_calls=$((checked_calls + $(wc -l <a.calls)))
  rm -f a.trace b.trace a.calls b.calls calls.diff out
}
if command -v strace >/dev/null; then
  echo "checking the calls with strace ..." >&2
  checked_calls=0
  for q in "" -q; do
    for f in s100 s4k; do
      same_calls "$bin/dumphex $q $f.bin out" "$tools/dump_floor $q $f.bin out"
      same_calls "$bin/packhex $q $f.hex out" "$tools/pack_floor $q $f.hex out"
    done
    for s in "${shapes[@]}"; do
      same_calls "$bin/packhex $q shape.$s.short.hex out" \
        "$tools/pack_floor $q shape.$s.short.hex out"
    done
    same_calls "$bin/packhex $q mixed.hex out" "$tools/pack_floor $q mixed.hex out"
  done
  same_calls "$bin/dumphex random.bin out" "$tools/dump_floor random.bin out"
  # More than 80 marks: the wrap of the screen's line.
  same_calls "$bin/packhex small.hex out" "$tools/pack_floor small.hex out"
  calls_note="floors make the programs' calls (strace, $checked_calls calls compared)"
else
  calls_note="strace not found: the floors' calls were not compared"
fi

# The --buffered rows: their own floors, checked the same way.
# shellcheck source=bench/buffered_rows.sh
source "$root/bench/buffered_rows.sh"
check_buffered

# One timed run, "wall_seconds peak_KiB". It starts with no output file, so
# that no command pays for another one's output, and on disk with nothing
# left to write back from the run before.
settle=
run_once() {
  rm -f out
  [ -z "$settle" ] || sync
  taskset -c "$cpu" "$measure" "$@"
}

median() { # reads numbers, one a line
  sort -g | awk '{v[NR] = $1}
    END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'
}

# pair LABEL TARGET PAIRS "A" "B": a warm-up run of each, then PAIRS pairs;
# one row of the table: medians of A, of B and of A/B, and the verdict
# (TARGET - for a peer, which has none, and size for a row that shows how
# a ratio grows with the size of the input, which has none either).
rows=()
# shellcheck disable=SC2086
pair() {
  local label=$1 target=$2 n=$3 a=$4 b=$5 ta tb line
  echo "timing: $label ..." >&2
  run_once $a >/dev/null
  run_once $b >/dev/null
  : >pair.times
  for ((i = 0; i < n; i++)); do
    ta=$(run_once $a)
    tb=$(run_once $b)
    echo "${ta%% *} ${tb%% *}" >>pair.times
  done
  ta=$(cut -d' ' -f1 pair.times | median)
  tb=$(cut -d' ' -f2 pair.times | median)
  r=$(awk '{printf "%.6f\n", $1 / $2}' pair.times | median)
  # A pipe in the label is escaped, so that the row keeps its cells.
  line=$(printf '| %s | %d | %.5f | %.5f | %.3f | %s |' "${label//|/\\|}$pass" "$n" \
    "$ta" "$tb" "$r" "${target/size/-}")
  if [ "$target" = - ]; then
    line+=" peer |"
  elif [ "$target" = size ]; then
    line+=" how it grows |"
  else
    line+=" $(awk -v r="$r" -v t="$target" \
      'BEGIN {print (r <= t) ? "met" : "missed"}') |"
  fi
  rows+=("$line")
}

measure_all() {
  local q s
  if [ "${BUFFERED_ONLY:-0}" = 1 ]; then
    measure_buffered
    return
  fi
  for f in s100 s4k; do
    local size=100-byte
    [ $f = s4k ] && size=4-KiB
    for q in "" -q; do
      pair "dumphex${q:+ $q}, $size file / dump floor${q:+ $q}" 1.1 "$reps_small" \
        "$bin/dumphex $q $f.bin out" "$tools/dump_floor $q $f.bin out"
    done
    for q in "" -q; do
      pair "packhex${q:+ $q}, listing of the $size file / pack floor${q:+ $q}" 1.1 \
        "$reps_small" "$bin/packhex $q $f.hex out" "$tools/pack_floor $q $f.hex out"
    done
    # xxd writes nothing to standard output: the programs run with -q. Each
    # run starts without an output file, which xxd -r would not cut. The
    # small file is held to xxd -p, whose work is the nearest to theirs.
    local goal=-
    [ $f = s100 ] && goal=1.05
    for b in "" --buffered; do
      pair "dumphex -q${b:+ $b}, $size file / xxd -p" $goal "$reps_small" \
        "$bin/dumphex -q $b $f.bin out" "xxd -p $f.bin out"
      pair "packhex -q${b:+ $b}, listing of the $size file / xxd -r -p" $goal \
        "$reps_small" "$bin/packhex -q $b $f.hex out" "xxd -r -p $f.xxd-p out"
    done
  done
  pair "dumphex, 524272-byte file / dump floor" 1.1 "$reps" \
    "$bin/dumphex random.bin out" "$tools/dump_floor random.bin out"
  pair "dumphex, 16 MiB file / dump floor" 1.1 "$reps" \
    "$bin/dumphex r16m.bin out" "$tools/dump_floor r16m.bin out"
  local -A shape_label=(
    [lower]="lowercase dump lines"
    [blank]="dump lines, an empty line after each"
    [digit]="one-digit tokens, 16 a line"
    [zeros]="tokens 000000AB, 16 a line"
    [token]="one token a line"
    [ablf]="one token a line, lower case, LF ends"
  )
  for s in "${shapes[@]}"; do
    pair "packhex, 16 MiB of ${shape_label[$s]} / pack floor" 1.1 "$reps" \
      "$bin/packhex shape.$s.hex out" "$tools/pack_floor shape.$s.hex out"
  done
  pair "packhex, 100 MiB dump listing / pack floor" 1.1 "$reps" \
    "$bin/packhex big.hex out" "$tools/pack_floor big.hex out"
  pair "dumphex --addresses / dumphex, 524272-byte file" 1.1 "$reps" \
    "$bin/dumphex --addresses random.bin out" "$bin/dumphex random.bin out"
  pair "dumphex --ascii / dumphex, 524272-byte file" 1.1 "$reps" \
    "$bin/dumphex --ascii random.bin out" "$bin/dumphex random.bin out"
  pair "packhex, --ascii listing / listing without it, of the 524272-byte file" \
    1.45 "$reps" "$bin/packhex random.ascii.hex out" \
    "$bin/packhex random.hex out"
  pair "packhex --check-addresses / packhex, 100 MiB listing with addresses" \
    1.1 "$reps" "$bin/packhex --check-addresses big.addr.hex out" \
    "$bin/packhex big.addr.hex out"
  pair "dumphex, 524272-byte file / xxd -p -c16 -u" - "$reps" \
    "$bin/dumphex random.bin out" "xxd -p -c16 -u random.bin out"
  pair "packhex, 100 MiB dump listing / xxd -r -p" - "$reps" \
    "$bin/packhex big.hex out" "xxd -r -p big.hex out"
  measure_buffered
}

# own_start LABEL "A": A's own start-up and work, in microseconds: the
# median, over paired runs, of its wall time less that of bench/idle.
start_rows=()
# shellcheck disable=SC2086
own_start() {
  local label=$1 a=$2 ta tb
  echo "timing: start-up of $label ..." >&2
  run_once $a >/dev/null
  run_once "$tools/idle" >/dev/null
  : >pair.times
  for ((i = 0; i < reps_small; i++)); do
    ta=$(run_once $a)
    tb=$(run_once "$tools/idle")
    echo "${ta%% *} ${tb%% *}" >>pair.times
  done
  start_rows+=("| $label | $reps_small | $(awk '{printf "%.1f\n", ($1 - $2) * 1e6}' \
    pair.times | median) |")
}

pass=
measure_all
for f in empty s100; do
  own_start "dumphex -q, $f file" "$bin/dumphex -q $f.bin out"
  own_start "xxd -p, $f file" "xxd -p $f.bin out"
done
own_start "packhex -q, listing of the s100 file" "$bin/packhex -q s100.hex out"
own_start "xxd -r -p, listing of the s100 file" "xxd -r -p s100.xxd-p out"
if [ "${ON_DISK:-0}" = 1 ]; then
  # The same pairs with the output on disk; the inputs are linked, so that
  # the names stay short.
  disk=$(mktemp -d "${TMPDIR:-/var/tmp}/hexpair-bench.XXXXXX")
  for f in "$work"/*.bin "$work"/*.hex "$work"/*.xxd; do
    ln -s "$f" "$disk/"
  done
  cd "$disk"
  settle=1
  pass=" (on disk)"
  measure_all
  cd "$work"
  settle=
  pass=
fi

echo
echo "machine: $(nproc) CPUs, $(lscpu | sed -n 's/^Model name: *//p' | head -1);" \
  "runs pinned to CPU $cpu, work folder in /dev/shm, standard output a pipe"
echo "$calls_note"
echo "paired runs, A then B; medians of the wall times and of the ratios A/B"
echo
echo "| measured (A / B) | pairs | wall A (s) | wall B (s) | median ratio | target | |"
echo "|---|---|---|---|---|---|---|"
printf '%s\n' "${rows[@]}"
echo
echo "Start-up: the wall time of a run less that of a process that does nothing"
echo
echo "| run | pairs | own time (µs) |"
echo "|---|---|---|"
printf '%s\n' "${start_rows[@]}"
echo
if command -v strace >/dev/null; then
  rm -f out
  strace -f -o calls.trace "$bin/dumphex" -q s100.bin out 2>/dev/null | cat >/dev/null
  n=$(grep -vc '^[0-9]* *+++' calls.trace)
  echo "system calls of dumphex -q on the 100-byte file, execve included:" \
    "$n (target at most 70: $( ((n <= 70)) && echo met || echo MISSED))"
  rm -f calls.trace out
fi

# Peak resident set: the largest of three runs.
peak() {
  for _ in 1 2 3; do run_once "$@" | cut -d' ' -f2; done | sort -g | tail -1
}
small=$(peak "$bin/packhex" small.hex out)
big=$(peak "$bin/packhex" big.hex out)
d=$((big - small))
echo "packhex peak RSS: 1 MiB listing $small KiB, 100 MiB listing $big KiB," \
  "difference $d KiB (target within 1024: $( ((${d#-} <= 1024)) && echo met || echo MISSED))"
buffered_peaks
[ "${BUFFERED_ONLY:-0}" = 1 ] && exit 0

# A listing of one line: a line is held whole, and its bytes wait until its
# end. Data lines of "41 " tokens and a comment line.
rm -f big.hex big.addr.hex big.bin r16m.bin shape.* huge.hex
for mib in 10 50; do
  head -c $((mib << 20)) < <(yes 41 | tr '\n' ' ') >line.hex
  printf '\r\n' >>line.hex
  p=$(peak "$bin/packhex" line.hex out)
  echo "packhex peak RSS, one data line of $mib MiB: $p KiB," \
    "$(awk -v p="$p" -v m="$mib" 'BEGIN {printf "%.2f", p / (m * 1024)}') x the line"
done
{
  printf '; '
  head -c $((50 << 20)) < <(yes x | tr -d '\n')
  printf '\r\n'
} >line.hex
p=$(peak "$bin/packhex" line.hex out)
echo "packhex peak RSS, one comment line of 50 MiB: $p KiB," \
  "$(awk -v p="$p" 'BEGIN {printf "%.2f", p / (50 * 1024)}') x the line"
