#!/usr/bin/env bash
# Shows that the soak reports what it watches for: each case plants one fault half-way through a
# short soak and expects the soak to fail with that finding. Usage: detectors_check.sh PROGRAM DATA
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$1
data=$2
seconds=${QUORVANE_SOAK_CHECK_SECONDS:-16}

# planted fault | what the finding must say
cases=(
  "hang|stopped answering"
  "crash|ended with signal SIGKILL"
  "segv|AddressSanitizer: SEGV"
  "sanitizer|AddressSanitizer: planted report"
  "memory|resident memory grew"
)

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for entry in "${cases[@]}"; do
  kind=${entry%%|*}
  (status=0
   python3 "$here/soak.py" --program "$program" --data "$data" --seconds "$seconds" --probe-interval 4 \
     --suppressions "$here/../leak-suppressions.txt" --seed 7 --inject "$kind" >"$logs/$kind.log" 2>&1 || status=$?
   echo "$status" >"$logs/$kind.status") &
  pids+=($!)
done
wait "${pids[@]}"

failed=0
for entry in "${cases[@]}"; do
  kind=${entry%%|*}
  expected=${entry#*|}
  status=$(cat "$logs/$kind.status")
  if [ "$status" = 1 ] && grep -q -- "FINDING: " "$logs/$kind.log" && grep -q -- "$expected" "$logs/$kind.log"; then
    echo "== soak detectors: planted $kind: reported"
  else
    echo "== soak detectors: planted $kind: NOT reported as \"$expected\" (status $status)"
    cat "$logs/$kind.log"
    failed=1
  fi
done
exit "$failed"
