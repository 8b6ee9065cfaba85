#!/bin/sh
# Builds the .deb with cpack and checks its fields, that its tree equals a
# stripped cmake --install into /usr, and runs the packed programs out of the
# unpacked package on the sample program.
set -eu
build=$1 sample=$2 version=$3 maintainer=$4 runtime=$5
work=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >/dev/null
deb=$work/hexpair_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || { echo "no package $deb"; ls "$work"; exit 1; }

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = hexpair ]
[ "$(field Version)" = "$version" ]
[ "$(field Maintainer)" = "$maintainer" ] ||
  { echo "Maintainer is '$(field Maintainer)', not '$maintainer'"; exit 1; }
field Description | grep -q dumphex
# The C++ runtime is linked into the programs, but for the sanitizer builds
# (runtime=shared); libc stays shared.
field Depends | grep -q libc6 || { echo "no dependency on libc6"; exit 1; }
for dep in libstdc++6 libgcc-s1; do
  if [ "$runtime" = linked-in ] && field Depends | grep -q "$dep"; then
    echo "a dependency on $dep, which the programs have linked in"
    exit 1
  fi
  if [ "$runtime" = shared ] && ! field Depends | grep -q "$dep"; then
    echo "no dependency on $dep"
    exit 1
  fi
done

dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/files"
for f in ./usr/bin/dumphex ./usr/bin/packhex \
  ./usr/share/man/man1/dumphex.1.gz ./usr/share/man/man1/packhex.1.gz \
  ./usr/share/man/ru/man1/dumphex.1.gz ./usr/share/man/ru/man1/packhex.1.gz \
  ./usr/share/doc/hexpair/copyright ./usr/share/doc/hexpair/changelog.gz \
  ./usr/share/bash-completion/completions/dumphex \
  ./usr/share/bash-completion/completions/packhex \
  ./usr/share/zsh/vendor-completions/_dumphex \
  ./usr/share/zsh/vendor-completions/_packhex \
  ./usr/share/vim/vimfiles/pack/hexpair/start/hexpair/plugin/hexpair.vim \
  ./usr/share/vim/vimfiles/pack/hexpair/start/hexpair/doc/tags; do
  grep -qx "$f" "$work/files" || { echo "not in the package: $f"; exit 1; }
done

# A user's cmake --install --strip gives the package's tree, byte for byte.
dpkg-deb -x "$deb" "$work/root"
DESTDIR="$work/installed" cmake --install "$build" --prefix /usr --strip \
  >/dev/null
diff -r "$work/root" "$work/installed" ||
  { echo "the package and cmake --install differ"; exit 1; }

"$work/root/usr/bin/dumphex" "$sample" "$work/s.hex" >/dev/null
"$work/root/usr/bin/packhex" "$work/s.hex" "$work/s.bin" >/dev/null
cmp "$sample" "$work/s.bin"
