#!/usr/bin/env bash
# Builds dumphex and packhex for another machine (aarch64, or s390x for a
# big-endian one) and runs the natively built end-to-end tests against them
# under qemu-user. Needs the target's g++ and qemu (Debian:
# g++-TARGET-linux-gnu qemu-user); .ci/run installs them.
#   tests/cross/run.sh aarch64|s390x
set -euo pipefail
cd "$(dirname "$0")/../.."

target=${1:-}
case $target in
aarch64 | s390x) ;;
*)
  echo "usage: $0 aarch64|s390x" >&2
  exit 2
  ;;
esac
# Debian's qemu-user names it qemu-TARGET, qemu-user-static qemu-TARGET-static.
emulator=$(command -v "qemu-$target" || command -v "qemu-$target-static") || {
  echo "$0: no qemu-$target (Debian: qemu-user)" >&2
  exit 1
}
command -v "$target-linux-gnu-g++" >/dev/null || {
  echo "$0: no $target-linux-gnu-g++ (Debian: g++-$target-linux-gnu)" >&2
  exit 1
}

# The tests themselves are native, from the default build.
[ -f build/CMakeCache.txt ] || cmake --preset default
cmake --build --preset default --target e2e_tests

start=$SECONDS
build=build-$target
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="cmake/$target-linux-gnu.cmake" \
  -DHEXPAIR_TESTS=OFF -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$build" -j "$(nproc)" --target dumphex packhex
built=$SECONDS
# The suite bounds its own waits; this bounds the whole of it.
HEXPAIR_DUMPHEX=$PWD/$build/bin/dumphex HEXPAIR_PACKHEX=$PWD/$build/bin/packhex \
  HEXPAIR_EMULATOR=$emulator timeout 900 build/bin/e2e_tests
echo "cross $target: built in $((built - start)) s, e2e tests under" \
  "$(basename "$emulator") in $((SECONDS - built)) s"
