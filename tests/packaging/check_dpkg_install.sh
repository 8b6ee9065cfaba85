#!/bin/sh
# Installs the .deb with dpkg into a root of its own (no system file is
# touched), checks that dpkg owns every file of the tree cmake --install
# gives, the plugin and completions included, and that removing the
# package leaves nothing behind.
set -eu
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-dpkg.XXXXXX")
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
# The root holds no libc6: its dependency is the system's.
dpkg --root="$root" --force-not-root --force-depends -i "$work"/hexpair_*.deb \
  >"$work/out" 2>&1 || { cat "$work/out"; exit 1; }

DESTDIR="$work/installed" cmake --install "$build" --prefix /usr --strip >/dev/null
(cd "$work/installed" && find . -type f | sed 's|^\.||' | LC_ALL=C sort) >"$work/expected"
dpkg-query --root="$root" -L hexpair | while read -r path; do
  [ -f "$root$path" ] && echo "$path"
done | LC_ALL=C sort >"$work/owned"
diff "$work/expected" "$work/owned" || { echo "dpkg owns other files"; exit 1; }
grep -qx /usr/share/vim/vimfiles/pack/hexpair/start/hexpair/doc/tags "$work/owned"

dpkg --root="$root" --force-not-root -P hexpair >"$work/out" 2>&1 ||
  { cat "$work/out"; exit 1; }
left=$(cd "$root" && find . ! -path './var*' ! -path .)
[ -z "$left" ] || { printf 'left after removal:\n%s\n' "$left"; exit 1; }
