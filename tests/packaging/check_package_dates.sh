#!/bin/sh
# The package's time stamps: without SOURCE_DATE_EPOCH every file and folder
# in the .deb and every archive member bears the date of the changelog's top
# entry (as date(1) reads it); with SOURCE_DATE_EPOCH set, that time instead.
set -eu
build=$1 changelog=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-dates.XXXXXX")
trap 'rm -rf "$work"' EXIT

trailer=$(sed -n 's/^ -- .*>  //p' "$changelog" | head -n 1)
[ -n "$trailer" ] || { echo "no trailer line in $changelog"; exit 1; }
changelog_epoch=$(date -d "$trailer" +%s)

# Packs into $work/$1 and checks every time stamp in it against $2.
check() {
  out=$work/$1 epoch=$2
  cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
  deb=$(ls "$out"/hexpair_*.deb)
  want=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
  # The first ar member's header: its mtime field, 12 bytes at offset 24.
  ar_time=$(dd if="$deb" bs=1 skip=24 count=12 2>/dev/null | tr -d ' ')
  [ "$ar_time" = "$epoch" ] ||
    { echo "$1: ar member time $ar_time, not $epoch"; exit 1; }
  for part in --ctrl-tarfile --fsys-tarfile; do
    dpkg-deb "$part" "$deb" | TZ=UTC0 tar -tv --full-time >"$out/list"
    [ -s "$out/list" ] || { echo "$1: empty listing of $part"; exit 1; }
    if awk -v want="$want" '$4 " " $5 != want' "$out/list" | grep .; then
      echo "$1: these entries of $part are not stamped $want"
      exit 1
    fi
  done
}

(unset SOURCE_DATE_EPOCH; check changelog "$changelog_epoch")
# Any other time than the changelog's, so that it can be told apart.
given=$((changelog_epoch - 86400 * 400 - 3723))
(SOURCE_DATE_EPOCH=$given; export SOURCE_DATE_EPOCH; check given "$given")
