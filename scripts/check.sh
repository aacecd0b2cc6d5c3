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
cmake --build "$fuzz_build" -j "$jobs" --target new_game_fuzzer operations_fuzzer
# The time is shared out between the two targets; each starts from a copy of its seed corpus.
fuzz_targets=(new_game operations)
seconds_each=$(( fuzz_seconds / ${#fuzz_targets[@]} ))
corpora=$(mktemp -d)
trap 'rm -rf "$corpora"' EXIT
for target in "${fuzz_targets[@]}"; do
  echo "== fuzz: $target for ${seconds_each}s from its seed corpus"
  corpus="$corpora/$target"
  mkdir "$corpus"
  cp "$top/fuzz/corpus/$target/"* "$corpus/"
  log="$corpora/$target.log"
  status=0
  "$fuzz_build/fuzz/${target}_fuzzer" -max_total_time="$seconds_each" -timeout=1 -rss_limit_mb=2048 \
    -dict="$top/fuzz/number_syntax.dict" -print_final_stats=1 "$corpus" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    exit "$status"
  fi
  tail -n 8 "$log"
  awk -v target="$target" '/^stat::number_of_executed_units:/ { n = $2 } /^stat::average_exec_per_sec:/ { r = $2 }
    END { printf "== fuzz: %s: %d inputs, %d inputs a second\n", target, n, r }' "$log"
done
echo "== all checks passed"
