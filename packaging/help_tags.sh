#!/bin/sh
# Writes the tags file of vim help files as vim's :helptags makes it (a tag
# is *name* between blanks; lines sorted by byte), so that the package needs
# no vim to build. Tags here hold no "/" or "\", which vim would escape.
#   help_tags.sh FILE.txt... >tags
set -eu
for file in "$@"; do
  awk -v name="${file##*/}" '{
    for (i = 1; i <= NF; i++)
      if ($i ~ /^\*[^*|]+\*$/)
        print substr($i, 2, length($i) - 2) "\t" name "\t/" $i
  }' "$file"
done | LC_ALL=C sort -u
