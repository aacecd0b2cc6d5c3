#!/usr/bin/env bash
# Builds and runs every test twice, as an optimised build and under AddressSanitizer with
# UndefinedBehaviorSanitizer, then fuzzes a new game for a bounded time.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-dependencies.sh" test

jobs=$(nproc)
fuzz_seconds=${QUORVANE_FUZZ_SECONDS:-60}

run_suite() {
  local name=$1; shift
  local build="$top/build/$name"
  echo "== $name: build"
  cmake -S "$top" -B "$build" -G Ninja "$@" >/dev/null
  cmake --build "$build" -j "$jobs"
  echo "== $name: tests"
  ctest --test-dir "$build" -j "$jobs" --output-on-failure
}

run_suite release -DCMAKE_BUILD_TYPE=Release
ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1} \
LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/leak-suppressions.txt:print_suppressions=0} \
UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1} \
  run_suite sanitizers -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZE=ON -DQUORVANE_BUILD_BENCHMARKS=OFF

echo "== fuzz: build"
fuzz_build="$top/build/fuzz"
CC=clang CXX=clang++ cmake -S "$top" -B "$fuzz_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVANE_BUILD_FUZZER=ON -DQUORVANE_BUILD_UI=OFF -DQUORVANE_BUILD_TESTS=OFF \
  -DQUORVANE_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$fuzz_build" -j "$jobs" --target countries_fuzzer
echo "== fuzz: ${fuzz_seconds}s from the seed corpus"
corpus=$(mktemp -d)
trap 'rm -rf "$corpus"' EXIT
cp "$top/fuzz/corpus/"* "$corpus/"
"$fuzz_build/fuzz/countries_fuzzer" -max_total_time="$fuzz_seconds" -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
echo "== all checks passed"
