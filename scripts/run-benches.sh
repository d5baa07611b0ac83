#!/usr/bin/env bash
# Runs every benchmark under bench/ (each has a run.sh) and reports which failed.
set -uo pipefail
cd "$(dirname "$0")/.."
failed=()
for runner in bench/*/run.sh; do
  [[ -e $runner ]] || continue
  echo "== ${runner%/run.sh}"
  bash "$runner" || failed+=("$runner")
done
if ((${#failed[@]})); then
  echo "benchmarks that failed: ${failed[*]}"
  exit 1
fi
