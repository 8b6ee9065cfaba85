#!/bin/sh
# Installs the build, stripped, into a fresh prefix and checks the file list
# (the package's, see check_package.sh), the gzipped pages and docs, that man
# finds the pages there, that vim, bash and zsh load the plugin and the
# completions from there and that the installed programs round-trip a sample.
set -eu
build=$1 sample=$2 source=$3 version=$4
prefix=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" --strip >/dev/null

vim=share/vim/vimfiles/pack/hexpair/start/hexpair
expected="bin/dumphex
bin/packhex
share/bash-completion/completions/dumphex
share/bash-completion/completions/packhex
share/doc/hexpair/changelog.gz
share/doc/hexpair/copyright
share/man/man1/dumphex.1.gz
share/man/man1/packhex.1.gz
share/man/ru/man1/dumphex.1.gz
share/man/ru/man1/packhex.1.gz
$vim/autoload/hexpair/binary.vim
$vim/autoload/hexpair/compiler.vim
$vim/autoload/hexpair/detect.vim
$vim/autoload/hexpair/run.vim
$vim/compiler/packhex.vim
$vim/doc/hexpair.txt
$vim/doc/tags
$vim/ftdetect/hexpair.vim
$vim/plugin/hexpair.vim
$vim/syntax/hexpair.vim
share/zsh/vendor-completions/_dumphex
share/zsh/vendor-completions/_packhex"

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

# The plugin, the completions and the help tags are data: no file but the
# programs is executable.
executable=$(cd "$prefix" && find . -type f -perm /111 | LC_ALL=C sort | tr '\n' ' ')
[ "$executable" = "./bin/dumphex ./bin/packhex " ] ||
  { echo "executable files: $executable"; exit 1; }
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

# vim loads the package from the tree as from /usr/share/vim/vimfiles, and
# finds its help by its tags.
if command -v vim >/dev/null; then
  HEXPAIR_LOADED=$prefix/loaded vim -es -N -u NONE -i NONE \
    --cmd "set packpath^=$prefix/share/vim/vimfiles" --cmd 'set loadplugins' \
    -c 'help :HexpairEdit' \
    -c 'call writefile([expand("%:t") . " " . exists(":HexpairEdit")], $HEXPAIR_LOADED)' \
    -c 'qa!' </dev/null
  loaded=$(cat "$prefix/loaded")
  rm "$prefix/loaded"
  [ "$loaded" = "hexpair.txt 2" ] || { echo "vim loaded: '$loaded'"; exit 1; }
fi
# bash-completion loads each completion from the tree by its command's name.
loader=/usr/share/bash-completion/bash_completion
if command -v bash >/dev/null && [ -f "$loader" ]; then
  loaded=$(BASH_COMPLETION_USER_DIR="$prefix/share/bash-completion" bash --norc -c \
    ". $loader; for p in packhex dumphex; do __load_completion \$p; complete -p \$p; done")
  [ "$loaded" = "complete -F _packhex packhex
complete -F _dumphex dumphex" ] || { echo "bash loaded: '$loaded'"; exit 1; }
fi
if command -v zsh >/dev/null; then
  loaded=$(zsh -f -c "fpath=('$prefix/share/zsh/vendor-completions' \$fpath)
    autoload -Uz compinit && compinit -u -D && print \$_comps[dumphex] \$_comps[packhex]")
  [ "$loaded" = "_dumphex _packhex" ] || { echo "zsh loaded: '$loaded'"; exit 1; }
fi

"$prefix/bin/dumphex" "$sample" "$prefix/s.hex" >/dev/null
"$prefix/bin/packhex" "$prefix/s.hex" "$prefix/s.bin" >/dev/null
cmp "$sample" "$prefix/s.bin"
