#!/bin/sh
# The vim plugin's :w where it could stop half-way, run headless: vim
# killed during the write of a large binary ("kill"), and a file system too
# full for the new file ("full", a tmpfs of 1 MiB, mounted as root). After
# each the binary is the old one or the new one, never a part.
#   binary_write_test.sh kill|full PLUGIN_DIR DUMPHEX PACKHEX
set -eu
command -v vim >/dev/null || { echo "skipped: no vim here (Debian: vim)"; exit 77; }
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
mode=$1
HEXPAIR_VIM_PLUGIN=$(cd "$2" && pwd)
HEXPAIR_VIM_DUMPHEX=$(absolute "${HEXPAIR_DUMPHEX:-$3}")
HEXPAIR_VIM_PACKHEX=$(absolute "${HEXPAIR_PACKHEX:-$4}")
export HEXPAIR_VIM_PLUGIN HEXPAIR_VIM_DUMPHEX HEXPAIR_VIM_PACKHEX
work=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-vim.XXXXXX")
mounted=
cleanup() {
  [ -z "$mounted" ] || umount "$mounted"
  rm -rf "$work"
}
trap cleanup EXIT
export TMPDIR="$work" HOME="$work"
failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# vim on the binary: :HexpairEdit, its first byte made 90, :w, and what
# it said into $HEXPAIR_VIM_SAID; started through the command given, if any.
edit_and_write() { # [COMMAND...]
  "$@" vim -es -N -u NONE -i NONE \
    --cmd 'let &rtp = $HEXPAIR_VIM_PLUGIN . "," . &rtp' --cmd 'set loadplugins' \
    --cmd 'let g:hexpair_dumphex = $HEXPAIR_VIM_DUMPHEX' \
    --cmd 'let g:hexpair_packhex = $HEXPAIR_VIM_PACKHEX' \
    -c 'set noswapfile columns=300' -c 'edit $HEXPAIR_VIM_BINARY' -c HexpairEdit \
    -c 'normal! gg0Wcw90' -c write \
    -c 'redir! > $HEXPAIR_VIM_SAID' -c messages -c 'redir END' -c 'qall!' \
    </dev/null
}

# The binary, and what :w makes of it, in the folder given.
make_binary() { # FOLDER BYTES
  head -c "$2" /dev/urandom >"$1/prog.bin"
  cp "$1/prog.bin" "$work/old.bin"
  { printf '\220'; tail -c +2 "$work/old.bin"; } >"$work/new.bin"
}

# Which one the binary is: old, new, or a part of either.
which_one() { # FILE
  if cmp -s "$1" "$work/old.bin"; then echo old
  elif cmp -s "$1" "$work/new.bin"; then echo new
  else echo "a part ($(wc -c <"$1") bytes)"; fi
}

# The names in a folder, the dot files too, on one line.
names_in() { (cd "$1" && ls -A | tr '\n' ' '); }

kill_rounds() {
  mkdir "$work/f"
  make_binary "$work/f" $((4 * 1024 * 1024))
  export HEXPAIR_VIM_BINARY="$work/f/prog.bin" HEXPAIR_VIM_SAID="$work/said"
  # packhex's own new file, six letters or digits after the tag; the
  # plugin's is "-PID-N".
  c='[A-Za-z0-9]'
  ours="$work/f/.prog.bin.hexpair-$c$c$c$c$c$c"
  # vim killed while it packs into its new file; while packhex replaces the
  # binary, vim alone (packhex goes on to the end) or with its children;
  # and at the first change of the binary, by name, size or time.
  for round in packing replacing replacing-all changed; do
    cp "$work/old.bin" "$work/f/prog.bin"
    rm -f "$work"/f/.prog.bin.hexpair-*
    before=$(stat -c '%i %s %Y' "$work/f/prog.bin")
    # vim leads a session and process group of its own, its children in
    # it: setsid, execed by the background subshell, is no group leader and
    # so needs no fork, and the pid is vim's.
    (edit_and_write exec setsid) >/dev/null 2>&1 &
    pid=$!
    while :; do
      case $round in
      packing) set -- "$work"/f/.prog.bin.hexpair-*-* ;;
      changed)
        [ "$(stat -c '%i %s %Y' "$work/f/prog.bin")" = "$before" ] || break
        set -- ""
        ;;
      *) set -- $ours ;;
      esac
      [ -e "$1" ] && break
      kill -0 "$pid" 2>/dev/null || break
    done
    if [ "$round" != changed ] && [ ! -e "$1" ]; then
      fail "$round: the write ended before the moment to kill vim came"
      wait "$pid" || true
      continue
    fi
    # Everyone stopped at once: the binary is untouched in mid-write.
    kill -STOP -"$pid"
    now=$(which_one "$work/f/prog.bin")
    [ "$now" = old ] || [ "$now" = new ] || fail "$round: $now while stopped"
    case $round in
    replacing-all) kill -KILL -"$pid" ;;
    *) kill -KILL "$pid"; kill -CONT -"$pid" 2>/dev/null || true ;;
    esac
    wait "$pid" 2>/dev/null || true
    while kill -0 -"$pid" 2>/dev/null; do sleep 0.01; done
    after=$(which_one "$work/f/prog.bin")
    case $round in
    replacing | changed) want=new ;;
    *) want=old ;;
    esac
    [ "$after" = "$want" ] || [ "$now" = new ] ||
      fail "$round: the binary is $after after the kill, not $want"
    echo "$round: $now while stopped, $after after the kill; left: $(names_in "$work/f")"
  done
}

full_rounds() {
  [ "$(id -u)" = 0 ] || { echo "skipped: mounting a tmpfs of 1 MiB needs root"; exit 77; }
  mkdir "$work/small"
  if ! err=$(mount -t tmpfs -o size=1m tmpfs "$work/small" 2>&1); then
    echo "skipped: no tmpfs of 1 MiB can be mounted here: $err"
    exit 77
  fi
  mounted=$work/small
  export HEXPAIR_VIM_BINARY="$work/small/prog.bin" HEXPAIR_VIM_SAID="$work/said"
  # 600 KiB: the plugin's new file does not fit; 400 KiB: it does, and
  # packhex's, which would replace the binary, does not.
  for size in 614400 409600; do
    rm -f "$work"/small/* "$work"/small/.prog*
    make_binary "$work/small" "$size"
    edit_and_write || true
    after=$(which_one "$work/small/prog.bin")
    [ "$after" = old ] || fail "$size bytes: the binary is $after"
    said=$(grep -v '^$' "$work/said" | tail -1)
    case $said in
    *'No space left on device'*'(not written)') ;;
    *) fail "$size bytes: vim said: $said" ;;
    esac
    kept=$(names_in "$work/small")
    echo "$size bytes: $said; left: $kept"
    case $size in
    614400) [ "$kept" = "prog.bin " ] || fail "$size bytes: left $kept" ;;
    *)
      set -- "$work"/small/.prog.bin.hexpair-*-*
      [ "$(which_one "$1")" = new ] || fail "$size bytes: the bytes kept are not the new ones"
      ;;
    esac
  done
}

case $mode in
kill) kill_rounds ;;
full) full_rounds ;;
*) echo "usage: $0 kill|full PLUGIN_DIR DUMPHEX PACKHEX"; exit 2 ;;
esac
[ "$failures" = 0 ] || exit 1
echo "passed"
