#!/bin/sh
# Installs the build into a fresh prefix and checks the files and that the
# installed programs round-trip the sample program.
set -eu
build=$1 sample=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/dumphex bin/packhex share/man/man1/dumphex.1 \
  share/man/man1/packhex.1 share/man/ru/man1/dumphex.1 \
  share/man/ru/man1/packhex.1; do
  [ -f "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
[ -x "$prefix/bin/dumphex" ] && [ -x "$prefix/bin/packhex" ]
"$prefix/bin/dumphex" "$sample" "$prefix/s.hex" >/dev/null
"$prefix/bin/packhex" "$prefix/s.hex" "$prefix/s.bin" >/dev/null
cmp "$sample" "$prefix/s.bin"
