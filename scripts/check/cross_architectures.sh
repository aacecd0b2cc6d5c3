#!/usr/bin/env bash
# Cross-builds the game model and its tests for other Debian architectures with Debian's cross
# compilers, runs every test under qemu-user, checks that the model holds no fused multiply-add,
# and that a fixed series of games gives the same digests there as on this machine. The
# architectures build side by side, the jobs shared between them; each stage prints its time.
# Usage: cross_architectures.sh [-j JOBS] ARCH...   (ARCH: arm64 armhf i386 s390x)
# QUORVANE_CROSS_GAMES sets the number of games (400), QUORVANE_CROSS_CACHE the folder of the
# unpacked libraries (~/.cache/quorvane/cross).
# An architecture whose compiler, emulator or libraries cannot be had here is skipped with the
# reason, and does not fail the run.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${QUORVANE_JOBS:-$(nproc)}
if [ "${1:-}" = -j ]; then
  jobs=$2
  shift 2
fi
[ $# -gt 0 ] || { echo "usage: $0 [-j JOBS] ARCH..." >&2; exit 2; }
games=${QUORVANE_CROSS_GAMES:-400}
# MPFR and GMP taken from an architecture's .deb files, kept between runs, outside the build tree
# (in it where a CI job gives no HOME).
cache=${QUORVANE_CROSS_CACHE:-${XDG_CACHE_HOME:-${HOME:-$top/build}/.cache}/quorvane/cross}
data=$top/data/countries.txt

# What each architecture needs: GNU triplet, the folder of its libraries under /usr/lib, the
# emulator, the extended type its model must use, and its fused multiply-add instructions (an
# empty pattern where the baseline has none: i386's x87). armhf's are VFPv4's, s390x's the
# binary floating-point ones and their vector forms.
architecture_facts() {
  case $1 in
    arm64) echo "aarch64-linux-gnu aarch64-linux-gnu qemu-aarch64 ON" '(fn?madd|fn?msub)' ;;
    armhf) echo "arm-linux-gnueabihf arm-linux-gnueabihf qemu-arm ON" '(vfn?m[as]\.f(32|64)|vfn?m[as])' ;;
    i386) echo "i686-linux-gnu i386-linux-gnu qemu-i386 OFF" '' ;;
    s390x) echo "s390x-linux-gnu s390x-linux-gnu qemu-s390x ON" '(m[as][de]br?|w?fn?m[as][sdx]b|vfn?m[as])' ;;
    *) return 1 ;;
  esac
}

for arch in "$@"; do
  architecture_facts "$arch" >/dev/null || { echo "$0: unknown architecture $arch" >&2; exit 2; }
done

# Seconds since the stage began, for its line.
elapsed() { echo "$((SECONDS - $1))s"; }

# MPFR and GMP for ARCH as a folder of unpacked .deb files, for an architecture whose libraries
# cannot be installed beside this machine's C library. apt runs with its own lists and
# architecture in the cache, so that nothing of the machine's package state changes.
unpack_libraries() {
  local arch=$1 multiarch=$2
  local root=$cache/$arch
  [ -f "$root/unpacked" ] && return 0
  rm -rf "$root"
  mkdir -p "$root/apt/lists/partial" "$root/apt/cache/archives/partial" "$root/debs" "$root/sysroot"
  : >"$root/apt/status"
  cat >"$root/apt/apt.conf" <<CONF
Dir::State::Lists "$root/apt/lists";
Dir::State::Status "$root/apt/status";
Dir::Cache "$root/apt/cache";
APT::Architecture "$arch";
#clear APT::Architectures;
APT::Architectures { "$arch"; };
CONF
  if [ "$(id -u)" -eq 0 ]; then
    echo 'APT::Sandbox::User "root";' >>"$root/apt/apt.conf"
  fi
  APT_CONFIG=$root/apt/apt.conf apt-get update -qq
  (cd "$root/debs" && APT_CONFIG=$root/apt/apt.conf apt-get download -qq \
    "libmpfr-dev:$arch" "libmpfr6:$arch" "libgmp-dev:$arch" "libgmp10:$arch")
  for deb in "$root/debs"/*.deb; do
    dpkg-deb -x "$deb" "$root/sysroot"
  done
  [ -f "$root/sysroot/usr/lib/$multiarch/libmpfr.a" ] && [ -f "$root/sysroot/usr/lib/$multiarch/libgmp.a" ]
  touch "$root/unpacked"
}

# A small function with a product and a sum, compiled with contraction allowed: the pattern must
# find the fused instruction the compiler makes of it, or the check of the model proves nothing.
fma_pattern_finds_fusion() {
  local triplet=$1 pattern=$2 folder=$3 extra=()
  [ "$triplet" = arm-linux-gnueabihf ] && extra=(-mfpu=neon-vfpv4)
  printf 'double f(double a, double b, double c) { return a * b + c; }\n' >"$folder/fused.c"
  "$triplet-gcc" -O2 -ffp-contract=fast "${extra[@]}" -c "$folder/fused.c" -o "$folder/fused.o"
  "$triplet-objdump" -d --no-show-raw-insn "$folder/fused.o" | grep -E -q "[[:space:]]$pattern([[:space:]]|$)"
}

# One architecture, start to end; its lines are prefixed with its name, the tools' output goes
# to its log and is shown when a stage fails.
run_architecture() {
  local arch=$1 arch_jobs=$2 triplet multiarch emulator soft pattern
  read -r triplet multiarch emulator soft pattern < <(architecture_facts "$arch")
  local build=$top/build/cross-$arch log=$top/build/cross-$arch.log start
  mkdir -p "$build"
  : >"$log"
  fail() {
    echo "== $arch: FAILED at $1; the end of $log:" >&2
    tail -n 40 "$log" >&2
    exit 1
  }
  local tool
  for tool in "$triplet-g++" "$triplet-objdump" "$emulator"; do
    if ! command -v "$tool" >/dev/null; then
      echo "== $arch: skipped, no $tool here (scripts/install-dependencies.sh test installs it)"
      return 0
    fi
  done

  start=$SECONDS
  local libraries=/usr/lib/$multiarch include_flags=
  local mpfr_include=/usr/include
  if [ -f "$libraries/libmpfr.a" ] && [ -f "$libraries/libgmp.a" ]; then
    echo "== $arch: MPFR and GMP installed for $arch"
  else
    if ! unpack_libraries "$arch" "$multiarch" >>"$log" 2>&1; then
      echo "== $arch: skipped, MPFR and GMP for $arch neither installed nor to be downloaded (see $log)"
      return 0
    fi
    libraries=$cache/$arch/sysroot/usr/lib/$multiarch
    mpfr_include=$cache/$arch/sysroot/usr/include
    include_flags="-isystem $cache/$arch/sysroot/usr/include/$multiarch"
    echo "== $arch: MPFR and GMP from $arch's .deb files in $cache/$arch ($(elapsed "$start"))"
  fi

  start=$SECONDS
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_UI=OFF -DQUORVANE_WARNINGS_AS_ERRORS=ON \
    -DQUORVANE_GTEST_SOURCE_DIR=/usr/src/googletest -DCMAKE_CXX_FLAGS="$include_flags" \
    -DQUORVANE_MPFR_INCLUDE_DIR="$mpfr_include" -DQUORVANE_MPFR_LIBRARY="$libraries/libmpfr.a" \
    -DQUORVANE_GMP_LIBRARY="$libraries/libgmp.a" >>"$log" 2>&1 || fail configure
  grep -q "^QUORVANE_SOFT_EXTENDED:BOOL=$soft\$" "$build/CMakeCache.txt" || {
    echo "build with QUORVANE_SOFT_EXTENDED other than $soft" >>"$log"
    fail "the choice of extended type"
  }
  cmake --build "$build" -j "$arch_jobs" >>"$log" 2>&1 || fail build
  local extended=software
  [ "$soft" = OFF ] && extended="long double"
  echo "== $arch: model and tests built, extended type: $extended ($(elapsed "$start"))"

  start=$SECONDS
  (cd "$build" && ctest -j "$arch_jobs" --output-on-failure) >>"$log" 2>&1 || fail "the tests under $emulator"
  echo "== $arch: $(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1) under $emulator ($(elapsed "$start"))"

  start=$SECONDS
  "$emulator" -L "/usr/$triplet" "$build/tests/transcript_digest" "$data" "$games" >"$build/digests" 2>>"$log" ||
    fail "the games under $emulator"
  if ! cmp -s "$host_digests" "$build/digests"; then
    diff "$host_digests" "$build/digests" | head -n 10 >>"$log" || true
    fail "the digests: $arch and $(uname -m) differ"
  fi
  echo "== $arch: $games games, every digest the same as on $(uname -m) ($(elapsed "$start"))"

  if [ -z "$pattern" ]; then
    echo "== $arch: no fused multiply-add in its instruction set: nothing to check"
    return 0
  fi
  start=$SECONDS
  fma_pattern_finds_fusion "$triplet" "$pattern" "$build" >>"$log" 2>&1 ||
    fail "the fused multiply-add check: its pattern misses what the compiler fuses"
  local fused
  fused=$("$triplet-objdump" -d --no-show-raw-insn "$build/model/libquorvane_model.a" |
    grep -E "[[:space:]]$pattern([[:space:]]|$)" || true)
  if [ -n "$fused" ]; then
    echo "$fused" | head -n 20 >>"$log"
    fail "the fused multiply-add check: the model holds $(echo "$fused" | wc -l)"
  fi
  echo "== $arch: no fused multiply-add in the model ($(elapsed "$start"))"
}

# This machine's digests, which every architecture must give.
start=$SECONDS
host_build=$top/build/cross-host
cmake -S "$top" -B "$host_build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_UI=OFF >/dev/null
cmake --build "$host_build" -j "$jobs" --target transcript_digest >/dev/null
host_digests=$host_build/digests
"$host_build/tests/transcript_digest" "$data" "$games" >"$host_digests"
echo "== cross: $games games on $(uname -m) ($(elapsed "$start"))"

start=$SECONDS
arch_jobs=$(( jobs / $# ))
[ "$arch_jobs" -ge 1 ] || arch_jobs=1
pids=()
for arch in "$@"; do
  run_architecture "$arch" "$arch_jobs" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do
  wait "$pid" || failed=1
done
echo "== cross: $* side by side, $arch_jobs jobs each ($(elapsed "$start"))"
exit "$failed"
