#!/bin/sh
# Builds the package twice, the README's way without the tests, from two
# copies of the source tree (no .git, no build folders) in folders of
# different path lengths, without SOURCE_DATE_EPOCH, and checks that the two
# .deb files are the same byte for byte.
# Usage: tests/packaging/check_reproducible.sh [SOURCE_DIR]
set -eu
source=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-repro.XXXXXX")
unset SOURCE_DATE_EPOCH
# The modes of the package's folders follow the umask of whoever packs.
umask 022

# Copies the source tree to $1, builds and packs there.
build() {
  dir=$1 log=$1.log
  mkdir -p "$dir"
  tar -C "$source" --exclude=./.git --exclude='./build*' -cf - . |
    tar -C "$dir" -xf -
  if ! (cd "$dir" && cmake --preset default -DHEXPAIR_TESTS=OFF &&
    cmake --build --preset default && cd build && cpack -G DEB) >"$log" 2>&1
  then
    tail -n 30 "$log"
    echo "the build in $dir failed; its log is $log"
    exit 1
  fi
}

a=$work/a
b=$work/a-second-folder-with-a-longer-name/src
build "$a"
build "$b"
deb_a=$(ls "$a"/build/hexpair_*.deb)
deb_b=$(ls "$b"/build/hexpair_*.deb)

if cmp -s "$deb_a" "$deb_b"; then
  echo "reproducible: $(basename "$deb_a") is the same from $a and $b"
  rm -rf "$work"
  exit 0
fi

# Where they differ, with the tools every Debian has.
echo "NOT reproducible: $deb_a and $deb_b differ"
echo "first differing bytes (offset, octal byte in each):"
cmp -l "$deb_a" "$deb_b" | head -n 10
for deb in "$deb_a" "$deb_b"; do
  dpkg-deb -c "$deb" >"$deb.list"
  dpkg-deb -R "$deb" "$deb.tree"
done
echo "file lists (dpkg-deb -c):"
diff "$deb_a.list" "$deb_b.list" || true
echo "files that differ (control files under DEBIAN/):"
diff -rq "$deb_a.tree" "$deb_b.tree" || true
echo "both trees are kept in $work"
exit 1
