#!/usr/bin/env bash
# The bash completions, called as bash calls them: the options of each
# program, nothing for a value, file names for the names and after "--".
#   bash_completion_test.sh COMPLETIONS_DIR
set -u
. "$1/packhex"
cd "$(mktemp -d "${TMPDIR:-/tmp}/hexpair-bash.XXXXXX")" || exit 1
trap 'rm -rf "$PWD"' EXIT
touch a.bin ./-x.bin
mkdir folder

# compopt works only inside a completion: here it says what it was asked.
compopt() { opts+="$* "; }

failed=0 passed=0
# check EXPECTED WORD...: the words of the line, the last one under the
# cursor, and what is offered, then what compopt was asked, after "|".
check() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  opts=
  "$(complete -p "$1" | sed 's/.*-F \([^ ]*\) .*/\1/')"
  local got
  got="$(printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ')|$opts"
  if [ "$got" = "$expected" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'FAIL %s\n  expected "%s"\n  got      "%s"\n' "$*" "$expected" "$got"
  fi
}

check '--addresses |' dumphex --ad
check '--addresses --anchored --ascii |' dumphex -q --a
check '--diff= |-o nospace ' dumphex --di
check 'a.bin |-o filenames ' dumphex --diff = a
check '-x.bin a.bin folder |-o filenames ' dumphex --diff ''
check 'a.bin |-o filenames ' dumphex --diff=a
check '--origin= |-o nospace ' dumphex --or
check '--skip= |-o nospace ' dumphex a.bin --sk
check '--length= |-o nospace ' dumphex --le
check "--length= --lf |" dumphex --l
check ' |' dumphex --origin = ''
check ' |' dumphex --origin = 10
check ' |' dumphex --skip = 0x
check ' |' dumphex --length ''
check ' |' dumphex --origin=1
check '-x.bin |-o filenames ' dumphex -- -
check '-x.bin a.bin folder |-o filenames ' dumphex --exact ''
check 'a.bin |-o filenames ' dumphex --origin 100 a
check '--check-addresses |' packhex --c
check '--buffered |' packhex -q --b
check ' |' packhex --ad
check ' |' packhex --origin = ''
check '-x.bin |-o filenames ' packhex a.bin -- -
printf '%d passed, %d failed\n' "$passed" "$failed"
[ "$failed" -eq 0 ]
