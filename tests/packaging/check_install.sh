#!/bin/sh
# Installs the build, stripped, into a fresh prefix and checks the file list
# (the package's, see check_package.sh), the gzipped pages and docs, that man
# finds the pages there and that the installed programs round-trip a sample.
set -eu
build=$1 sample=$2 source=$3 version=$4
prefix=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --strip >/dev/null

expected='bin/dumphex
bin/packhex
share/doc/hexpair/changelog.gz
share/doc/hexpair/copyright
share/man/man1/dumphex.1.gz
share/man/man1/packhex.1.gz
share/man/ru/man1/dumphex.1.gz
share/man/ru/man1/packhex.1.gz'
got=$(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
if [ "$got" != "$expected" ]; then
  printf 'installed files:\n%s\nexpected:\n%s\n' "$got" "$expected"
  exit 1
fi

# gzip -9n: deflate, no name, no time stamp, best compression (1f 8b 08 00,
# four zero bytes, 02); and each one unpacks to its source.
check_gz() {
  head=$(od -An -tx1 -N9 "$prefix/$1" | tr -d ' \n')
  [ "$head" = 1f8b08000000000002 ] || { echo "$1: not gzip -9n: $head"; exit 1; }
  gzip -dc "$prefix/$1" | cmp - "$source/$2" || { echo "$1 is not $2"; exit 1; }
}
check_gz share/man/man1/dumphex.1.gz man/dumphex.1
check_gz share/man/man1/packhex.1.gz man/packhex.1
check_gz share/man/ru/man1/dumphex.1.gz man/ru/dumphex.1
check_gz share/man/ru/man1/packhex.1.gz man/ru/packhex.1
check_gz share/doc/hexpair/changelog.gz packaging/changelog
gzip -dc "$prefix/share/doc/hexpair/changelog.gz" | head -n 1 |
  grep -q "^hexpair ($version) " || { echo "changelog is not $version"; exit 1; }
cmp "$prefix/share/doc/hexpair/copyright" "$source/packaging/copyright"

[ -x "$prefix/bin/dumphex" ] && [ -x "$prefix/bin/packhex" ]
for prog in dumphex packhex; do
  if readelf -S "$prefix/bin/$prog" | grep -q '\.symtab'; then
    echo "$prog is not stripped"
    exit 1
  fi
done

if command -v man >/dev/null; then
  for lang in C ru; do
    for prog in dumphex packhex; do
      dir=man1
      [ "$lang" = C ] || dir=$lang/man1
      found=$(MANPATH="$prefix/share/man" man -L "$lang" -w "$prog")
      [ "$found" = "$prefix/share/man/$dir/$prog.1.gz" ] ||
        { echo "man -L $lang -w $prog found '$found'"; exit 1; }
    done
  done
fi

"$prefix/bin/dumphex" "$sample" "$prefix/s.hex" >/dev/null
"$prefix/bin/packhex" "$prefix/s.hex" "$prefix/s.bin" >/dev/null
cmp "$sample" "$prefix/s.bin"
