#!/usr/bin/env bash
# Builds and runs every test twice, as an optimised build (with the benchmarks, so that they keep
# building) and under AddressSanitizer with UndefinedBehaviorSanitizer; run as root, it also runs
# the model tests as an unprivileged user. Then it fuzzes a new game for a bounded time, runs
# clang-tidy on the game's code and checks that the code keeps its format.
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
echo "== fuzz: ${fuzz_seconds}s from the seed corpus"
corpus=$(mktemp -d)
scratch_folders+=("$corpus")
cp "$top/fuzz/corpus/"* "$corpus/"
"$top/build/fuzz/fuzz/countries_fuzzer" -max_total_time="$fuzz_seconds" -timeout=20 -rss_limit_mb=2048 \
  -print_final_stats=1 "$corpus" 2>&1 | tail -n 12

echo "== clang-tidy: model/ and ui/"
# The release build's compilation database; moc's generated files are not ours to check.
mapfile -t tidy_sources < <(git ls-files 'model/*.cpp' 'ui/*.cpp')
printf '%s\0' "${tidy_sources[@]}" |
  xargs -0 -n 4 -P "$jobs" clang-tidy -p "$top/build/release" --quiet --warnings-as-errors='*' 2>/dev/null

echo "== format"
mapfile -t format_sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${format_sources[@]}"
echo "== all checks passed"
