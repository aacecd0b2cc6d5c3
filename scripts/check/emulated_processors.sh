#!/usr/bin/env bash
# Runs the model tests and the replays of the fuzz corpora under qemu-x86_64 for two processors
# that this machine may not be: one with AVX2 and no AVX-512 (Haswell), and one with SSE2 and no
# AVX (qemu64), so that the model's vector code runs at the widths those processors choose.
# First it checks that the model chooses the widths it should under each; then it runs every
# test on its own, side by side. Those two widths are all the model's vector code has: a
# processor with AVX-512 takes the AVX2 code.
# Usage: emulated_processors.sh [JOBS]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
jobs=${1:-${QUORVANE_JOBS:-$(nproc)}}
build="$top/build/release"
started=$(date +%s)

if [ "$(uname -m)" != x86_64 ] || ! command -v qemu-x86_64 >/dev/null; then
  echo "== emulated processors: skipped (needs an x86-64 machine and qemu-x86_64, from qemu-user)"
  exit 0
fi

echo "== emulated processors: build"
cmake --preset release >/dev/null
# Every model test program, as tests/model/ builds them (the presets' generator is Ninja).
cmake --build --preset release -j "$jobs" --target tests/model/all fuzz_corpus_replay >/dev/null
mapfile -t model_tests < <(find "$build/tests/model" -maxdepth 1 -type f -executable -name '*_tests' | sort)
[ "${#model_tests[@]}" -gt 0 ] || { echo "== emulated processors: no model tests in $build/tests/model" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# One command a line, run under each processor in turn. Each test of a GoogleTest program is run
# alone, so that the slowest ones do not hold the others back.
for test in "${model_tests[@]}"; do
  "$test" --gtest_list_tests | awk -v program="$test" '
    /^[^ ]/ { suite = $1 } /^  / { print program " --gtest_filter=" suite $1 }'
done >"$scratch/tests"
for corpus in new_game operations; do
  echo "$build/tests/fuzz_corpus_replay $corpus $top/fuzz/corpus/$corpus" >>"$scratch/tests"
done

# Runs one test under one processor, from a folder of its own, keeping its output only if it fails.
cat >"$scratch/run_one.sh" <<'RUN'
#!/usr/bin/env bash
processor=$1 folder=$2
shift 2
log=$(mktemp -p "$folder")
work=$(mktemp -d -p "$folder")
if (cd "$work" && qemu-x86_64 -cpu "$processor" "$@") >"$log" 2>&1; then
  rm -f "$log"
else
  # qemu warns of the model's features that it does not emulate; they change nothing here.
  { echo "FAILED under -cpu $processor: $*"; grep -v "TCG doesn't support requested feature" "$log" | tail -n 30; } \
    >"$log.failed"
  rm -f "$log"
fi
rm -rf "$work"
RUN

failed=0
for pair in Haswell:avx2 qemu64:none; do
  processor=${pair%%:*}
  expected=${pair#*:}
  chosen=$(qemu-x86_64 -cpu "$processor" "$build/tests/model/widest_vectors_probe" 2>/dev/null)
  if [ "$chosen" != "$expected" ]; then
    echo "== emulated processors: under -cpu $processor the model chooses '$chosen' vectors, not '$expected'" >&2
    failed=1
    continue
  fi
  folder="$scratch/$processor"
  mkdir "$folder"
  count=$(wc -l <"$scratch/tests")
  processor_started=$(date +%s)
  tr '\n' '\0' <"$scratch/tests" | xargs -0 -P "$jobs" -I{} sh -c "bash '$scratch/run_one.sh' '$processor' '$folder' {}"
  if compgen -G "$folder/*.failed" >/dev/null; then
    cat "$folder"/*.failed >&2
    echo "== emulated processors: -cpu $processor ($expected vectors): $(ls "$folder"/*.failed | wc -l) of $count FAILED" >&2
    failed=1
  else
    echo "== emulated processors: -cpu $processor ($expected vectors): $count tests and corpus replays passed in $(($(date +%s) - processor_started))s"
  fi
done
echo "== emulated processors: $(($(date +%s) - started))s in all"
exit "$failed"
