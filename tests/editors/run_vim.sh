#!/bin/sh
# Runs one file of vim tests headless against the plugin's source tree and
# the programs (HEXPAIR_DUMPHEX and HEXPAIR_PACKHEX name other builds); with
# "nobody" last, as nobody when run as root, so that permissions hold.
#   run_vim.sh PLUGIN_DIR DUMPHEX PACKHEX TEST.vim [nobody]
set -eu
# The programs show the screen of the C locale, whatever the caller's.
unset LANGUAGE LANG $(env | sed -n 's/^\(LC_[A-Za-z_]*\)=.*/\1/p')
command -v vim >/dev/null || { echo "skipped: no vim here (Debian: vim)"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
plugin=$(cd "$1" && pwd)
absolute() { case $1 in /*) echo "$1" ;; *) echo "$PWD/$1" ;; esac; }
work=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-vim.XXXXXX")
trap 'rm -rf "$work"' EXIT
chmod 777 "$work"
dumphex=$(absolute "${HEXPAIR_DUMPHEX:-$2}")
packhex=$(absolute "${HEXPAIR_PACKHEX:-$3}")
as=
if [ "${5:-}" = nobody ] && [ "$(id -u)" = 0 ]; then
  as="setpriv --reuid=nobody --regid=nogroup --clear-groups"
  # nobody may not reach the checkout (a clone in a folder of mode 700):
  # what vim reads and runs is copied where it may.
  mkdir "$work/plugin" "$work/bin" "$work/tests"
  cp -R "$plugin/." "$work/plugin"
  cp "$dumphex" "$packhex" "$work/bin"
  cp "$here"/*.vim "$work/tests"
  chmod -R a+rX "$work/plugin" "$work/bin" "$work/tests"
  plugin=$work/plugin dumphex=$work/bin/$(basename "$dumphex")
  packhex=$work/bin/$(basename "$packhex") here=$work/tests
  cd "$work" # nor its build folder, where the test starts
fi
HEXPAIR_VIM_PLUGIN=$plugin HEXPAIR_VIM_DUMPHEX=$dumphex \
  HEXPAIR_VIM_PACKHEX=$packhex HEXPAIR_VIM_TEST=$here/$4 \
  HEXPAIR_VIM_REPORT=$work/report TMPDIR=$work HOME=$work \
  $as vim -es -N -u NONE -i NONE \
  --cmd 'let &rtp = $HEXPAIR_VIM_PLUGIN . "," . &rtp' --cmd 'set loadplugins' \
  --cmd 'filetype plugin indent on' --cmd 'syntax on' \
  --cmd 'let g:hexpair_dumphex = $HEXPAIR_VIM_DUMPHEX' \
  --cmd 'let g:hexpair_packhex = $HEXPAIR_VIM_PACKHEX' \
  -S "$here/vim_runner.vim" </dev/null && status=0 || status=$?
if [ ! -f "$work/report" ]; then
  echo "vim ended before its report (status $status)"
  exit 1
fi
cat "$work/report"
exit "$status"
