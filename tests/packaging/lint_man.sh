#!/bin/sh
# Lints one man page: groff with every warning on must say nothing, man -l
# (when man is there) must render it without warnings, no line over 80.
set -u
page=$1
fail=0
out=$(groff -k -ww -z -Tutf8 -man "$page" 2>&1)
if [ -n "$out" ]; then
  printf 'groff warnings for %s:\n%s\n' "$page" "$out"
  fail=1
fi
if command -v man >/dev/null; then
  errors=$(mktemp "${TMPDIR:-/tmp}/hexpair-lint.XXXXXX")
  trap 'rm -f "$errors"' EXIT
  text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>"$errors")
  if [ -s "$errors" ] || [ -z "$text" ]; then
    echo "man -l $page: no text or warnings:"
    cat "$errors"
    fail=1
  fi
  # wc -L counts characters on the screen, not bytes.
  width=$(printf '%s\n' "$text" | LC_ALL=C.UTF-8 wc -L)
  if [ "$width" -gt 80 ]; then
    echo "$page renders $width columns wide, more than 80"
    fail=1
  fi
fi
exit $fail
