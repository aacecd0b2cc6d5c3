#!/usr/bin/env bash
# Cross-builds the game model and its tests for arm64 (Debian's g++-aarch64-linux-gnu, MPFR and
# GMP for arm64, GoogleTest from its sources), runs every test under qemu-aarch64, and checks
# that a fixed series of games gives the same digests on arm64 as on this machine.
# Usage: cross-arm64.sh [JOBS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${1:-${QUORVANE_JOBS:-$(nproc)}}
build="$top/build/cross-arm64"
host_build="$top/build/cross-arm64-host"
games=${QUORVANE_CROSS_GAMES:-400}
mkdir -p "$build"

# Static programs: the emulator then needs no arm64 libraries beyond what -L names.
cat >"$build/toolchain.cmake" <<'TOOLCHAIN'
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)
TOOLCHAIN

echo "== arm64: build"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$build/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DQUORVANE_BUILD_UI=OFF -DQUORVANE_GTEST_SOURCE_DIR=/usr/src/googletest \
  -DQUORVANE_MPFR_LIBRARY=/usr/lib/aarch64-linux-gnu/libmpfr.a -DQUORVANE_GMP_LIBRARY=/usr/lib/aarch64-linux-gnu/libgmp.a \
  >/dev/null
grep -q '^QUORVANE_SOFT_EXTENDED:BOOL=ON' "$build/CMakeCache.txt" ||
  { echo "arm64 build without the software extended type" >&2; exit 1; }
cmake --build "$build" -j "$jobs"

echo "== arm64: tests under qemu-aarch64"
(cd "$build" && ctest -j "$jobs" --output-on-failure)

echo "== arm64: the same games as on $(uname -m)"
cmake -S "$top" -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_UI=OFF >/dev/null
cmake --build "$host_build" -j "$jobs" --target transcript_digest
digests=$(mktemp -d)
trap 'rm -rf "$digests"' EXIT
"$host_build/tests/transcript_digest" "$top/data/countries.txt" "$games" >"$digests/host"
qemu-aarch64 -L /usr/aarch64-linux-gnu "$build/tests/transcript_digest" "$top/data/countries.txt" "$games" >"$digests/arm64"
if ! cmp -s "$digests/host" "$digests/arm64"; then
  echo "arm64 and $(uname -m) part:" >&2
  diff "$digests/host" "$digests/arm64" | head -n 10 >&2
  exit 1
fi
echo "== arm64: $games games, every transcript the same as on $(uname -m)"
