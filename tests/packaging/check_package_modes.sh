#!/bin/sh
# The modes in the .deb are the package's own whatever the packager's umask:
# packed under umask 022 and under 002 (usual for users on Ubuntu), every
# folder is 0755, every program in usr/bin 0755, every other file 0644, and
# the control members 0644.
set -eu
build=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-modes.XXXXXX")
trap 'rm -rf "$work"' EXIT

status=0
for mask in 022 002; do
  out=$work/$mask
  (umask "$mask" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >/dev/null)
  deb=$(ls "$out"/hexpair_*.deb)
  dpkg-deb --fsys-tarfile "$deb" | tar -tv >"$out/files"
  dpkg-deb --ctrl-tarfile "$deb" | tar -tv >"$out/control"
  [ -s "$out/files" ] && [ -s "$out/control" ] ||
    { echo "umask $mask: an empty listing of the package"; exit 1; }
  # Each entry whose mode is not the one its kind must have: "MODE NAME".
  awk '{ want = $6 ~ /\/$/ ? "drwxr-xr-x" : \
               $6 ~ /^\.\/usr\/bin\/[^\/]+$/ ? "-rwxr-xr-x" : "-rw-r--r--" }
       $1 != want { print $1, $6 }' "$out/files" >"$out/wrong"
  awk '$1 != "-rw-r--r--" && $6 != "./" { print $1, $6 }' "$out/control" >>"$out/wrong"
  if [ -s "$out/wrong" ]; then
    echo "umask $mask: entries whose mode is not the package's:"
    cat "$out/wrong"
    status=1
  fi
  grep -q '^-rwxr-xr-x .* \./usr/bin/packhex$' "$out/files" ||
    { echo "umask $mask: no ./usr/bin/packhex of mode 0755"; status=1; }
done
exit $status
