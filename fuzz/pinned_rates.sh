#!/usr/bin/env bash
# Prints each fuzz target's rate as a machine of half this one's single-thread speed would show
# it: two copies of the target pinned to one core, both running, each from its own copy of the
# seed corpus. Needs a build of the fuzz preset. Usage: fuzz/pinned_rates.sh [SECONDS] [CORE]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-30}
core=${2:-0}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for target in new_game operations; do
  copies=()
  for copy in 1 2; do
    mkdir "$scratch/$target-$copy"
    cp "$top/fuzz/corpus/$target/"* "$scratch/$target-$copy/"
    taskset -c "$core" "$top/build/fuzz/fuzz/${target}_fuzzer" -seed="$copy" -max_total_time="$seconds" \
      -timeout=1 -rss_limit_mb=2048 -dict="$top/fuzz/number_syntax.dict" -print_final_stats=1 \
      "$scratch/$target-$copy" >"$scratch/$target-$copy.log" 2>&1 &
    copies+=($!)
  done
  wait "${copies[@]}" || echo "== $target: a copy stopped before its time (a finding: run the target alone to see it)"
  rates=$(awk '/^stat::average_exec_per_sec:/ { printf " %d", $2 }' "$scratch/$target-1.log" "$scratch/$target-2.log")
  echo "== $target, two copies on core $core for ${seconds}s: inputs a second:$rates"
done
