#!/usr/bin/env bash
# Builds and runs every test twice, as an optimised build (with the benchmarks, so that they keep
# building) and under AddressSanitizer with UndefinedBehaviorSanitizer, and the model tests with
# the software extended type; then builds the Debian package twice with dpkg-buildpackage and
# compares the two; run as root, it also builds the source package in a clean Debian 12 chroot
# (with lintian, piuparts and autopkgtest) and runs the model tests as an unprivileged user; it
# runs the soak of the sanitizer build. Then it runs the two fuzz targets for a bounded time and
# replays what they found under UndefinedBehaviorSanitizer, and the differential one (long double
# against the software type); runs the model tests under two emulated x86-64 processors, one with
# AVX2 and one with SSE2 only; cross-builds the model tests for arm64, armhf, i386 and s390x and
# runs them under qemu; runs clang-tidy on the game's code and checks that the code keeps its
# format.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bash "$top/scripts/install-dependencies.sh" test
cd "$top"

jobs=${QUORVANE_JOBS:-$(nproc)}
fuzz_seconds=${QUORVANE_FUZZ_SECONDS:-60}
scratch_folders=()
trap 'rm -rf "${scratch_folders[@]}"' EXIT

# Runs a command with its output kept aside, and shows that output only if the command fails.
quietly() {
  local log status=0
  log=$(mktemp)
  "$@" >"$log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || cat "$log" >&2
  rm -f "$log"
  return "$status"
}

run_suite() {
  local preset=$1
  echo "== $preset: build"
  quietly cmake --preset "$preset"
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs"
}

run_suite release
run_suite sanitizers
# The model and its tests again with the software extended-precision type.
run_suite soft-extended

# Two builds of the Debian package from copies of the sources in two folders (two to four minutes):
# bit-identical, with the files of the release build's install and CPack package, lintian-clean.
echo "== Debian package: dpkg-buildpackage twice"
bash "$top/tests/system/source_package_test.sh" "$top" "$top/build/release" "$jobs" || [ $? -eq 77 ]
# The source package built in a clean Debian 12 chroot, then lintian, piuparts and autopkgtest.
bash "$top/scripts/check/clean_chroot.sh" "$jobs"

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
  (cd "$copy" && quietly "${as_nobody[@]}" cmake --preset default -DQUORVANE_BUILD_UI=OFF &&
    quietly "${as_nobody[@]}" cmake --build --preset default -j "$jobs" &&
    "${as_nobody[@]}" ctest --preset default -j "$jobs")
else
  echo "== model tests as nobody: skipped, not run as root (the suites above ran as $(id -un), whom permissions refuse)"
fi

echo "== fuzz: build"
quietly cmake --preset fuzz
cmake --build --preset fuzz -j "$jobs"
# The fuzzers run under AddressSanitizer with coverage; the corpus each leaves, and any input it
# stopped on, are then replayed under UndefinedBehaviorSanitizer. With two cores or more the
# two targets run side by side for the whole time, on one they share it. Each starts from a
# copy of its seed corpus; the inputs a fuzzer stops on are kept in a folder of this run's
# under build/fuzz/findings/.
fuzz_targets=(new_game operations)
fuzz_bin="$top/build/fuzz/fuzz"
findings="$top/build/fuzz/findings/$(date -u +%Y%m%dT%H%M%SZ)-$$"
mkdir -p "$findings"
if [ "$jobs" -ge "${#fuzz_targets[@]}" ]; then
  side_by_side=1
  seconds_each=$fuzz_seconds
else
  side_by_side=0
  seconds_each=$(( fuzz_seconds / ${#fuzz_targets[@]} ))
fi
corpora=$(mktemp -d)
scratch_folders+=("$corpora")

run_fuzzer() {
  local target=$1 status=0
  "$fuzz_bin/${target}_fuzzer" -max_total_time="$seconds_each" -timeout=1 -rss_limit_mb=2048 \
    -dict="$top/fuzz/number_syntax.dict" -print_final_stats=1 -artifact_prefix="$findings/$target-" \
    "$corpora/$target" >"$corpora/$target.log" 2>&1 || status=$?
  echo "$status" >"$corpora/$target.status"
}

for target in "${fuzz_targets[@]}"; do
  mkdir "$corpora/$target"
  cp "$top/fuzz/corpus/$target/"* "$corpora/$target/"
done
if [ "$side_by_side" -eq 1 ]; then
  echo "== fuzz: ${fuzz_targets[*]} side by side for ${seconds_each}s each from their seed corpora"
  fuzzers=()
  for target in "${fuzz_targets[@]}"; do
    run_fuzzer "$target" &
    fuzzers+=($!)
  done
  wait "${fuzzers[@]}"
else
  for target in "${fuzz_targets[@]}"; do
    echo "== fuzz: $target for ${seconds_each}s from its seed corpus"
    run_fuzzer "$target"
  done
fi

fuzz_failed=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
for target in "${fuzz_targets[@]}"; do
  log="$corpora/$target.log"
  status=$(cat "$corpora/$target.status")
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "== fuzz: $target FAILED (status $status); its input is in $findings/"
    fuzz_failed=1
  else
    tail -n 8 "$log"
  fi
  awk -v target="$target" '/^stat::number_of_executed_units:/ { n = $2 } /^stat::average_exec_per_sec:/ { r = $2 }
    END { printf "== fuzz: %s: %d inputs, %d inputs a second\n", target, n, r }' "$log"

  # Every input the fuzzer kept or stopped on, under the sanitizer it ran without. The corpus
  # goes in one run; should it fail, each input is tried alone to name the one that fails.
  replay="$fuzz_bin/${target}_fuzzer_replay"
  replayed=$(ls "$corpora/$target" | wc -l)
  if timeout 600 "$replay" "$corpora/$target" >"$corpora/$target.replay" 2>&1; then
    echo "== fuzz: $target: $replayed inputs replayed under UndefinedBehaviorSanitizer"
  else
    tail -n 40 "$corpora/$target.replay"
    for input in "$corpora/$target"/*; do
      if ! timeout 60 "$replay" "$input" >/dev/null 2>&1; then
        cp "$input" "$findings/$target-undefined-$(basename "$input")"
        echo "== fuzz: $target: FAILED under UndefinedBehaviorSanitizer: $findings/$target-undefined-$(basename "$input")"
      fi
    done
    fuzz_failed=1
  fi
  for input in "$findings/$target-"*; do
    [ -e "$input" ] || continue
    case "$input" in *-undefined-*) continue ;; esac
    if ! timeout 60 "$replay" "$input" >"$corpora/$target.finding" 2>&1; then
      tail -n 40 "$corpora/$target.finding"
      echo "== fuzz: $target: $input also fails under UndefinedBehaviorSanitizer"
    fi
  done
done
if [ "$fuzz_failed" -ne 0 ]; then
  exit 1
fi
rmdir "$findings"

# Long double against the software extended type: every result, panel line and file of random
# games must agree byte for byte.
differential_seconds=${QUORVANE_DIFFERENTIAL_SECONDS:-30}
echo "== fuzz: extended_differential for ${differential_seconds}s from the operations corpus"
quietly cmake --preset fuzz
cmake --build "$top/build/fuzz" -j "$jobs" --target extended_differential_fuzzer
differential=$(mktemp -d)
scratch_folders+=("$differential")
mkdir "$differential/corpus"
cp "$top/fuzz/corpus/operations/"* "$differential/corpus/"
log="$differential/log"
status=0
"$top/build/fuzz/fuzz/extended_differential_fuzzer" -max_total_time="$differential_seconds" -timeout=2 \
  -rss_limit_mb=2048 -dict="$top/fuzz/number_syntax.dict" -print_final_stats=1 "$differential/corpus" >"$log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  tail -n 40 "$log"
  exit "$status"
fi
awk '/^stat::number_of_executed_units:/ { n = $2 } /^stat::average_exec_per_sec:/ { r = $2 }
  END { printf "== fuzz: extended_differential: %d inputs, %d inputs a second, no difference\n", n, r }' "$log"

bash "$top/scripts/check/emulated_processors.sh" "$jobs"

# The model and its tests cross-built for 64-bit and 32-bit ARM, 32-bit x86 and big-endian s390x,
# run under qemu-user side by side, with the same games as here and no fused multiply-add.
bash "$top/scripts/check/cross_architectures.sh" -j "$jobs" arm64 armhf i386 s390x

echo "== clang-tidy: the game, its tests, fuzzers and benchmarks"
# Each source with the compilation database of the build that compiles it: libFuzzer's entries
# only the fuzz build's, everything else the release build's. moc's generated files are not ours
# to check. The findings go to standard output; what clang-tidy says on standard error ("N
# warnings generated", or why it could not check a file) is shown when it fails.
tidy_errors=$(mktemp)
scratch_folders+=("$tidy_errors")
tidy() {
  local database=$1
  shift
  if ! git ls-files -z "$@" |
    xargs -0 -n 4 -P "$jobs" clang-tidy -p "$database" --quiet --warnings-as-errors='*' 2>"$tidy_errors"; then
    grep -v -E '^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$' "$tidy_errors" >&2 || true
    exit 1
  fi
}
tidy "$top/build/release" '*.cpp' ':!fuzz/*.cpp'
tidy "$top/build/fuzz" 'fuzz/*.cpp'

echo "== format"
mapfile -t format_sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${format_sources[@]}"
echo "== all checks passed"
