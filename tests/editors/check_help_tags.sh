#!/bin/sh
# The tags that the build makes without vim are the ones vim's :helptags
# makes of the same help files.
#   check_help_tags.sh HELP_TAGS_SCRIPT DOC_DIR
set -eu
command -v vim >/dev/null || { echo "skipped: no vim here (Debian: vim)"; exit 77; }
work=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-tags.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$2"/*.txt "$work"
vim -es -N -u NONE -i NONE -c "helptags $work" -c 'qa!' </dev/null
sh "$1" "$2"/*.txt >"$work/ours"
diff "$work/tags" "$work/ours"
