#!/usr/bin/env bash
# Builds dumphex and packhex for another machine (aarch64, or s390x for a
# big-endian one) and runs the natively built end-to-end tests against them
# under qemu-user; builds the unit tests for that machine too, against
# GoogleTest built for it from Debian's source, and runs them under qemu.
# Needs the target's g++ and qemu (Debian: g++-TARGET-linux-gnu qemu-user)
# and GoogleTest's source (googletest, which libgtest-dev brings); .ci/run
# installs them.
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

googletest=/usr/src/googletest
[ -f "$googletest/CMakeLists.txt" ] || {
  echo "$0: no GoogleTest source in $googletest (Debian: googletest)" >&2
  exit 1
}

start=$SECONDS
build=build-$target
toolchain=$PWD/cmake/$target-linux-gnu.cmake
jobs=$(($(nproc) < 8 ? $(nproc) : 8))
# GoogleTest for the target, installed into the build folder: Debian has
# no package of it for another machine.
gtest=$PWD/$build/googletest
cmake -S "$googletest" -B "$gtest/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DBUILD_GMOCK=OFF \
  -DCMAKE_INSTALL_PREFIX="$gtest/root" >/dev/null
cmake --build "$gtest/build" -j "$jobs" >/dev/null
cmake --install "$gtest/build" >/dev/null
gtest_config=$(find "$gtest/root" -name GTestConfig.cmake -printf '%h\n' | head -n 1)
# The emulator runs the unit tests, for CTest and for the listing of their
# names at build time alike.
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DHEXPAIR_TESTS=ON -DGTest_DIR="$gtest_config" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$emulator" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
cmake --build "$build" -j "$jobs" --target dumphex packhex unit_tests
built=$SECONDS
# The suite bounds its own waits; this bounds the whole of it.
HEXPAIR_DUMPHEX=$PWD/$build/bin/dumphex HEXPAIR_PACKHEX=$PWD/$build/bin/packhex \
  HEXPAIR_EMULATOR=$emulator timeout 900 build/bin/e2e_tests
e2e=$SECONDS
ctest --test-dir "$build" -j "$jobs" --timeout 300 --output-on-failure \
  --no-tests=error
echo "cross $target: built in $((built - start)) s, under" \
  "$(basename "$emulator"): e2e tests in $((e2e - built)) s," \
  "unit tests in $((SECONDS - e2e)) s"
