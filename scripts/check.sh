#!/usr/bin/env bash
# Builds and runs every test twice, as an optimised build (with the benchmarks, so that they keep
# building) and under AddressSanitizer with UndefinedBehaviorSanitizer; run as root, it also runs
# the model tests as an unprivileged user. Then it runs the two fuzz targets for a bounded time,
# runs clang-tidy on the game's code and checks that the code keeps its format.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-dependencies.sh" test
cd "$top"

jobs=${QUORVANE_JOBS:-$(nproc)}
fuzz_seconds=${QUORVANE_FUZZ_SECONDS:-60}
scratch_folders=()
trap 'rm -rf "${scratch_folders[@]}"' EXIT

run_suite() {
  local preset=$1
  echo "== $preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs"
}

run_suite release
run_suite sanitizers

# Soak: the program built with the sanitizers, on a virtual X server under openbox, takes random
# clicks, keys, typing and resizes while its data files are swapped under it; any exit it was not
# asked for, sanitizer report, window that stops answering or memory growth fails the run. First,
# each fault it watches for is planted once to show that it is reported.
soak_seconds=${QUORVANE_SOAK_SECONDS:-60}
echo "== soak: the faults it reports"
bash "$top/tests/soak/detectors_check.sh" "$top/build/sanitizers/app/quorvane" "$top/data/countries.txt"
echo "== soak: ${soak_seconds}s of random input"
python3 "$top/tests/soak/soak.py" --program "$top/build/sanitizers/app/quorvane" --data "$top/data/countries.txt" \
  --suppressions "$top/tests/leak-suppressions.txt" --seconds "$soak_seconds"

# Root may open any file, so some refusals are tested only for an ordinary account: build and
# run the model tests once as nobody, in a copy of the sources that account owns.
if [ "$(id -u)" -eq 0 ]; then
  echo "== model tests as nobody"
  copy=$(mktemp -d)
  scratch_folders+=("$copy")
  git -C "$top" ls-files -z --cached --others --exclude-standard | (cd "$top" && xargs -0 cp --parents -t "$copy")
  chown -R nobody:nogroup "$copy"
  as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME="$copy")
  (cd "$copy" && "${as_nobody[@]}" cmake --preset default -DQUORVANE_BUILD_UI=OFF >/dev/null &&
    "${as_nobody[@]}" cmake --build --preset default -j "$jobs" >/dev/null &&
    "${as_nobody[@]}" ctest --preset default -j "$jobs")
fi

echo "== fuzz: build"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
# The time is shared out between the two targets; each starts from a copy of its seed corpus.
fuzz_targets=(new_game operations)
seconds_each=$(( fuzz_seconds / ${#fuzz_targets[@]} ))
corpora=$(mktemp -d)
scratch_folders+=("$corpora")
for target in "${fuzz_targets[@]}"; do
  echo "== fuzz: $target for ${seconds_each}s from its seed corpus"
  corpus="$corpora/$target"
  mkdir "$corpus"
  cp "$top/fuzz/corpus/$target/"* "$corpus/"
  log="$corpora/$target.log"
  status=0
  "$top/build/fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds_each" -timeout=1 -rss_limit_mb=2048 \
    -dict="$top/fuzz/number_syntax.dict" -print_final_stats=1 "$corpus" >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    exit "$status"
  fi
  tail -n 8 "$log"
  awk -v target="$target" '/^stat::number_of_executed_units:/ { n = $2 } /^stat::average_exec_per_sec:/ { r = $2 }
    END { printf "== fuzz: %s: %d inputs, %d inputs a second\n", target, n, r }' "$log"
done

echo "== clang-tidy: model/ and ui/"
# The release build's compilation database; moc's generated files are not ours to check.
mapfile -t tidy_sources < <(git ls-files 'model/*.cpp' 'ui/*.cpp')
printf '%s\0' "${tidy_sources[@]}" |
  xargs -0 -n 4 -P "$jobs" clang-tidy -p "$top/build/release" --quiet --warnings-as-errors='*' 2>/dev/null

echo "== format"
mapfile -t format_sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${format_sources[@]}"
echo "== all checks passed"
