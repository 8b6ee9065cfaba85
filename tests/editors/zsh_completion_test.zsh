#!/usr/bin/env zsh
# The zsh completions, loaded by compinit from their folder and run in an
# interactive zsh on a terminal (zpty): each program's options with what
# they do, nothing for a value, file names for the names and after "--".
#   zsh -f zsh_completion_test.zsh COMPLETIONS_DIR
emulate -L zsh
zmodload zsh/zpty || { print "skipped: no zsh/zpty module"; exit 77 }
folder=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-zsh.XXXXXX") || exit 1
trap 'zpty -d shell 2>/dev/null; rm -rf $work' EXIT
cd $work && touch a.bin ./-x.bin

# Reads the terminal until the pattern shows, for 10 s at most.
upto() {
  local chunk deadline=$((SECONDS + 10))
  screen=
  while ((SECONDS < deadline)); do
    if zpty -r -t shell chunk; then
      screen+=$chunk
      [[ $screen == $~1 ]] && return 0
    else
      sleep 0.05
    fi
  done
  return 1
}

# What two tabs after the line show, up to the pattern, in $shown; the
# line is then cleared for the next. The pattern may show while the
# completion still runs, so the line is cleared by a key of its own, which
# zle takes only once that has finished, and whose numbered message shows
# when it has run: a Ctrl+C could cut the completion short, and the line
# discipline would discard the next line typed behind it.
cleared=0
listed() {
  zpty -w -n shell "$1"$'\t\t'
  upto "*${(b)2}*"
  shown=$screen
  zpty -w -n shell $'\C-x\C-z'
  upto "*cleared $((++cleared)).*"
}

zpty shell 'zsh -f -i'
zpty -w shell "PS1='ready> '; fpath=(${(q)folder} \$fpath)
autoload -Uz compinit && compinit -u -D
zstyle ':completion:*:descriptions' format 'group: %d'
zstyle ':completion:*' list-prompt ''
hexpair-clear() { BUFFER=; zle -M \"cleared \$((++cleared)).\" }
cleared=0; zle -N hexpair-clear; bindkey '^X^Z' hexpair-clear
print loaded \$_comps[dumphex] \$_comps[packhex] ."
upto '*loaded _dumphex _packhex .*ready>*' ||
  { print -r "FAIL compinit does not load _dumphex and _packhex:"; print -r -- $screen; exit 1 }

passed=0 failed=0
# check LINE PATTERN...: after LINE and two tabs, each pattern shows; a
# pattern after "!" must not.
check() {
  local line=$1 pattern ok=1
  shift
  listed "$line" "${@[-1]}"
  for pattern; do
    if [[ $pattern == !* ]]; then
      [[ $shown == *${pattern#!}* ]] && ok=0
    else
      [[ $shown == *$pattern* ]] || ok=0
    fi
  done
  if ((ok)); then
    ((passed++))
  else
    ((failed++))
    print -r "FAIL $line: ${(j:, :)@}"
    print -r -- ${shown//$'\e'/^[}
  fi
}

check 'dumphex --' \
  '--addresses  -- begin every line with the address of its first byte' \
  '--anchored   -- end the lines where the bytes say, for diffs' \
  '--ascii      -- show the bytes of each line as text after them' \
  '--buffered   -- write the output in large blocks, not line by line' \
  '--diff       -- list only the lines that differ from the old file' \
  '--exact      -- end the listing with the bytes the input has, no 00 filler' \
  '--help       -- print the usage text and the options' \
  '--length     -- dump at most L bytes' \
  '--lf         -- end the lines with LF alone, not CR LF' \
  '--origin     -- the address of the first byte, with --addresses' \
  '--quiet      -- write nothing to standard output' \
  '--skip       -- start the dump at byte N of the input' \
  '--version    -- print the version'
check 'packhex --' \
  "--check-addresses  -- every address label must give its line's address" \
  '--origin           -- the address of the first byte, with --check-addresses' \
  '!--addresses' \
  '--version          -- print the version'
check 'dumphex --origin=' '!a.bin' 'group: hex address'
check 'dumphex --skip=' '!a.bin' 'group: bytes (decimal, or hex after 0x; K, M or G)'
check 'packhex --origin ' '!a.bin' 'group: hex address'
check 'dumphex --diff=' 'group: old file' 'a.bin'
check 'dumphex -- -' '-x.bin'
check 'packhex a.bin ' 'group: output file' '-x.bin'
print "$passed passed, $failed failed"
((failed == 0))
