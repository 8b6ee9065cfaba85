# The rows of the --buffered runs, for bench/run.sh, which sources this
# file after its inputs are made and its functions are defined (fail,
# call_list, pair, run_once, peak; $bin, $tools, $reps, $shapes), runs
# check_buffered after its own checks, measure_buffered at the end of
# measure_all, and buffered_peaks beside its peaks. Each row is printed
# against its goal: packhex within 1.2 of its floor on a 100 MiB dump
# listing and within 1.5 on each hand-written shape, the dump listing also
# from 1 MiB to 1 GiB to show how the ratio grows; dumphex within 1.05 of
# its floor on 16 MiB, 1.1 on 512 KiB, and 1.1 with --addresses and with
# --addresses --ascii --lf, whose floors write as many bytes. The rows of
# firmware images, the two programs in a pipe against objcopy, come with
# them.
#
# The buffered floors (bench/dump_floor_buffered.c, pack_floor_buffered.c)
# write the programs' bytes in the programs' calls but not their text: they
# write precomputed lines. So the checks compare the screens whole, the
# outputs by their size, and the calls with the bytes left out.

# shellcheck shell=bash disable=SC2154 # the names are run.sh's

# The shape of each hand-written listing for the pack floor: the characters
# of a line with its line end (an empty line after each counts in), and
# the bytes it gives.
declare -A buffered_line=(
  [lower]=50:16 [blank]=52:16 [digit]=34:16 [zeros]=146:16 [token]=4:1
  [ablf]=3:1 [aa]=79:16
)
# The shapes of run.sh and the listing of dumphex --addresses --ascii.
buffered_shapes=("${shapes[@]}" aa)

# The dump listing at 10 MiB and at 1 GiB (lines of big.hex over again),
# beside small.hex (1 MiB) and big.hex (100 MiB).
head -n $(((10 << 20) / 50)) big.hex >mid.hex
{
  for _ in $(seq 10); do cat big.hex; done
  head -n $(((1 << 30) / 50 - 10 * 2097152)) big.hex
} >huge.hex
# The shapes of dumphex's buffered rows, each with its floor's options.
dump_shapes=("" "--addresses" "--addresses --ascii --lf")

# Commands are given as one string each and split into words on purpose.
# same_size "A" "B": the same screen, and outputs of the same size.
# shellcheck disable=SC2086
same_size() {
  rm -f out
  $1 >a.screen || fail "failed: $1"
  mv out a.out
  $2 >b.screen || fail "failed: $2"
  [ "$(wc -c <a.out)" = "$(wc -c <out)" ] || fail "output size differs: $1 / $2"
  cmp -s a.screen b.screen || fail "screen differs: $1 / $2"
  rm -f a.out out a.screen b.screen
}

# same_buffered_calls "A" "B": the same calls, with the bytes read and
# written left out (strace -s 0; it shows file names whole all the same),
# and the heap's brk calls, which follow from what the C++ runtime takes at
# start-up rather than from the run: the C floors take the same memory.
# shellcheck disable=SC2086
same_buffered_calls() {
  local w command
  for w in a b; do
    if [ $w = a ]; then command=$1; else command=$2; fi
    rm -f out
    strace -f -s 0 -o $w.trace $command 2>/dev/null | cat >/dev/null
    call_list $w.trace | grep -v '^brk(' >$w.calls
  done
  diff a.calls b.calls >calls.diff ||
    fail "calls differ: $1 / $2 (first differences:)" \
      "$(head -6 calls.diff | cut -c1-200)"
  rm -f a.trace b.trace a.calls b.calls calls.diff out
}

check_buffered() {
  local q s
  echo "checking the buffered floors ..." >&2
  for q in "" -q; do
    for d in "${dump_shapes[@]}"; do
      same_size "$bin/dumphex --buffered $d $q random.bin out" \
        "$tools/dump_floor_buffered $d $q random.bin out"
    done
    for f in small mid; do
      same_size "$bin/packhex --buffered $q $f.hex out" \
        "$tools/pack_floor_buffered $q $f.hex out"
    done
    for s in "${buffered_shapes[@]}"; do
      same_size "$bin/packhex --buffered $q shape.$s.hex out" \
        "$tools/pack_floor_buffered --line=${buffered_line[$s]} $q shape.$s.hex out"
    done
  done
  check_images
  # The listing and the bytes are those of the unbuffered runs.
  "$bin/dumphex" -q --buffered r16m.bin out
  "$bin/dumphex" -q r16m.bin unbuffered.out
  cmp -s out unbuffered.out || fail "dumphex --buffered: another listing"
  "$bin/packhex" -q --buffered big.hex out
  cmp -s out big.bin || fail "packhex --buffered: other bytes"
  for s in "${buffered_shapes[@]}"; do
    "$bin/packhex" -q --buffered "shape.$s.hex" out
    "$bin/packhex" -q "shape.$s.hex" unbuffered.out
    cmp -s out unbuffered.out || fail "packhex --buffered, shape $s: other bytes"
  done
  for d in "${dump_shapes[@]}"; do
    # shellcheck disable=SC2086 # the options, split on purpose
    "$bin/dumphex" -q --buffered $d r16m.bin out
    # shellcheck disable=SC2086
    "$bin/dumphex" -q $d r16m.bin unbuffered.out
    cmp -s out unbuffered.out || fail "dumphex --buffered $d: another listing"
  done
  same_size "$bin/packhex --buffered -q huge.hex out" \
    "$tools/pack_floor_buffered -q huge.hex out"
  rm -f out unbuffered.out
  if command -v strace >/dev/null; then
    for d in "${dump_shapes[@]}"; do
      same_buffered_calls "$bin/dumphex --buffered $d random.bin out" \
        "$tools/dump_floor_buffered $d random.bin out"
    done
    same_buffered_calls "$bin/packhex --buffered small.hex out" \
      "$tools/pack_floor_buffered small.hex out"
    for s in "${buffered_shapes[@]}"; do
      same_buffered_calls "$bin/packhex --buffered -q shape.$s.short.hex out" \
        "$tools/pack_floor_buffered --line=${buffered_line[$s]} -q shape.$s.short.hex out"
    done
  fi
}

# A 16 MiB image from a binary to Intel HEX through the listing, and from
# Intel HEX to a binary, each a pipe of the two programs (a script in the
# work folder, pinned as every run is, so that both share the processor)
# against objcopy; both give objcopy's bytes. Without objcopy (binutils)
# the rows are left out, saying so.
images=
check_images() {
  if ! command -v objcopy >/dev/null; then
    echo "objcopy is not installed (binutils): no rows of images" >&2
    return
  fi
  images=1
  objcopy -I binary -O ihex r16m.bin r16m.ihex
  printf '"%s" -q --buffered r16m.bin - | "%s" -q --buffered --to=ihex - out\n' \
    "$bin/dumphex" "$bin/packhex" >to_ihex.sh
  printf '"%s" -q --buffered --from=ihex r16m.ihex - | "%s" -q --buffered - out\n' \
    "$bin/dumphex" "$bin/packhex" >from_ihex.sh
  rm -f out
  sh to_ihex.sh
  objcopy -I ihex -O binary out back.bin
  cmp -s back.bin r16m.bin || fail "to Intel HEX: objcopy reads other bytes"
  rm -f out
  sh from_ihex.sh
  cmp -s out r16m.bin || fail "from Intel HEX: other bytes than the binary"
  rm -f out back.bin
}

measure_images() {
  [ -n "$images" ] || return 0
  pair "dumphex --buffered | packhex --buffered --to=ihex, 16 MiB file / objcopy -I binary -O ihex" \
    1.0 "$reps" "sh to_ihex.sh" "objcopy -I binary -O ihex r16m.bin out"
  pair "dumphex --buffered --from=ihex | packhex --buffered, its Intel HEX / objcopy -I ihex -O binary" \
    0.5 "$reps" "sh from_ihex.sh" "objcopy -I ihex -O binary r16m.ihex out"
}

measure_buffered() {
  local s d f i
  local -A label=(
    [lower]="lowercase dump lines"
    [blank]="dump lines, an empty line after each"
    [digit]="one-digit tokens, 16 a line"
    [zeros]="tokens 000000AB, 16 a line"
    [token]="one token a line"
    [ablf]="one token a line, lower case, LF ends"
    [aa]="dumphex --addresses --ascii lines"
  )
  local -a dump_goals=(1.05 1.1 1.1) # of dump_shapes, in turn
  local -A listing=([small]="1 MiB" [mid]="10 MiB" [huge]="1 GiB")
  pair "dumphex --buffered, 16 MiB file / xxd -p -c16 -u" 0.16 "$reps" \
    "$bin/dumphex --buffered r16m.bin out" "xxd -p -c16 -u r16m.bin out"
  for i in "${!dump_shapes[@]}"; do
    d=${dump_shapes[$i]}
    pair "dumphex --buffered${d:+ $d}, 16 MiB file / buffered dump floor${d:+ $d}" \
      "${dump_goals[$i]}" "$reps" "$bin/dumphex --buffered $d r16m.bin out" \
      "$tools/dump_floor_buffered $d r16m.bin out"
  done
  pair "dumphex --buffered, 524272-byte file / buffered dump floor" 1.1 \
    "$reps" "$bin/dumphex --buffered random.bin out" \
    "$tools/dump_floor_buffered random.bin out"
  pair "packhex --buffered, 100 MiB dump listing / xxd -r -p" 0.10 "$reps" \
    "$bin/packhex --buffered big.hex out" "xxd -r -p big.hex out"
  pair "packhex --buffered, 100 MiB dump listing / buffered pack floor" 1.2 \
    "$reps" "$bin/packhex --buffered big.hex out" \
    "$tools/pack_floor_buffered big.hex out"
  for f in small mid huge; do
    pair "packhex --buffered, ${listing[$f]} dump listing / buffered pack floor" \
      size "$reps" "$bin/packhex --buffered $f.hex out" \
      "$tools/pack_floor_buffered $f.hex out"
  done
  for s in "${buffered_shapes[@]}"; do
    pair "packhex --buffered, 16 MiB of ${label[$s]} / buffered pack floor" \
      1.5 "$reps" "$bin/packhex --buffered shape.$s.hex out" \
      "$tools/pack_floor_buffered --line=${buffered_line[$s]} shape.$s.hex out"
  done
  measure_images
}

# Peak resident sets under --buffered, 1 MiB and 1 GiB of input, streamed
# from head into standard input, the output thrown away.
buffered_peaks() {
  local prog small big
  local -A source=(
    [dumphex]="head -c SIZE /dev/urandom"
    [packhex]="yes '00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF ' | head -c SIZE"
  )
  for prog in dumphex packhex; do
    small=$(peak sh -c "${source[$prog]/SIZE/1048576} | \"\$0\" --buffered -q - /dev/null" "$bin/$prog")
    big=$(peak sh -c "${source[$prog]/SIZE/1073741824} | \"\$0\" --buffered -q - /dev/null" "$bin/$prog")
    echo "$prog --buffered peak RSS: 1 MiB input $small KiB, 1 GiB input" \
      "$big KiB (target within 1024: $( ((big - small <= 1024)) && echo met || echo MISSED))"
  done
}
