#!/bin/sh
# The changelog date as packaging/changelog_date.cmake reads it must be what
# date(1) makes of it: the changelog's own, and dates about leap days, year
# ends and offsets on either side of UTC. The man pages given after the
# changelog bear the day of its top entry, as written there, in their .TH
# lines (YYYY-MM-DD).
#   check_changelog_date.sh MODULE CHANGELOG [PAGE]...
set -eu
module=$1 changelog=$2
shift 2
work=$(mktemp -d "${TMPDIR:-/tmp}/hexpair-date.XXXXXX")
trap 'rm -rf "$work"' EXIT
cat >"$work/epoch.cmake" <<END
include("$module")
if(DEFINED date)
  hexpair_rfc2822_epoch("\${date}" seconds)
else()
  hexpair_changelog_epoch("$changelog" seconds)
endif()
execute_process(COMMAND "\${CMAKE_COMMAND}" -E echo "\${seconds}")
END

trailer=$(sed -n 's/^ -- .*>  //p' "$changelog" | head -n 1)
got=$(cmake -P "$work/epoch.cmake")
want=$(date -d "$trailer" +%s)
[ "$got" = "$want" ] ||
  { echo "changelog '$trailer': read as $got, date(1) gives $want"; exit 1; }

status=0
# "Tue, 22 Dec 2026 02:35:41 +0000": the day is the second to fourth word.
day=$(echo "$trailer" | cut -d ' ' -f 2-4)
day=$(TZ=UTC0 date -d "$day" +%F)
for page; do
  th=$(sed -n 's/^\.TH [^ ]* [^ ]* "\([^"]*\)".*/\1/p' "$page")
  [ "$th" = "$day" ] ||
    { echo "$page: .TH date '$th', the changelog's top entry is of $day"; status=1; }
done
for d in 'Thu, 01 Jan 1970 00:00:00 +0000' 'Wed, 31 Dec 1969 23:59:59 +0000' \
  'Sat, 01 Jan 2000 00:30:00 +0100' 'Fri, 31 Dec 1999 23:59:59 -1200' \
  'Mon, 28 Feb 2000 12:00:00 +0000' 'Tue, 29 Feb 2000 12:00:00 +0000' \
  'Wed, 1 Mar 2000 00:00:00 +0000' 'Thu, 29 Feb 2024 23:59:59 -0830' \
  'Thu, 28 Feb 2030 08:09:08 +0530' 'Mon, 1 Mar 2100 09:00:00 +1400' \
  'Tue, 22 Dec 2026 02:35:41 +0000' 'Sun, 31 Jan 2027 10:08:09 -0045'; do
  got=$(cmake -Ddate="$d" -P "$work/epoch.cmake")
  want=$(date -d "$d" +%s)
  [ "$got" = "$want" ] || { echo "'$d': read as $got, date(1) gives $want"; status=1; }
done
# A date that is no RFC 2822 date stops the configuration.
if cmake -Ddate='22 Dec 2026 02:35:41' -P "$work/epoch.cmake" >/dev/null 2>&1; then
  echo "a date without its day name was taken"
  status=1
fi
exit $status
