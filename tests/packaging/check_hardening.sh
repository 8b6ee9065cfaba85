#!/bin/sh
# The hardening of built programs: relocations read-only and bound at
# start, the stack protector, checked calls where the build optimises, and
# a marked branch target at main where the build marks them (x86-64).
#   check_hardening.sh fortified|any marked|unmarked PROGRAM...
# "fortified": the build sets _FORTIFY_SOURCE and optimises, so checked
# calls must be there, in one of the programs at least (a compiler leaves
# out the checks it proves needless, clang all of dumphex's); "any": it
# does not set it (at -O0 glibc's headers would ignore it), though the
# flags a user gives it may.
set -eu
calls=$1 marks=$2
shift 2
status=0
checked_somewhere=
fail() {
  echo "$prog: $*"
  status=1
}
for prog in "$@"; do
  readelf -lW "$prog" | grep -q ' GNU_RELRO ' ||
    fail "no read-only segment after relocation (-z relro)"
  readelf -dW "$prog" | grep -Eq '\(FLAGS(_1)?\) .*\<(BIND_NOW|NOW)\>' ||
    fail "symbols not bound at start (-z now)"
  symbols=$(nm -D "$prog")
  echo "$symbols" | grep -q ' U __stack_chk_fail' ||
    fail "no stack protector: no __stack_chk_fail (-fstack-protector-strong)"
  # Checked calls such as __memcpy_chk, the stack protector's own left out.
  checked=$(echo "$symbols" | grep -Eo ' U __[a-z0-9_]+_chk\>' |
    grep -v __stack_chk_fail || true)
  [ -z "$checked" ] || checked_somewhere=1
  if [ "$marks" = marked ]; then
    first=$(objdump -d --no-show-raw-insn --disassemble=main "$prog" |
      sed -n '/<main>:/{n;p;q}')
    case $first in
    *endbr64*) ;;
    *) fail "main does not begin with endbr64 (-fcf-protection): $first" ;;
    esac
  fi
done
if [ "$calls" = fortified ] && [ -z "$checked_somewhere" ]; then
  echo "no checked calls in any of $* (-D_FORTIFY_SOURCE)"
  status=1
fi
exit $status
