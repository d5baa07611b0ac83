#!/usr/bin/env bash
# Runs the test suites (all, or those named) and fails when any fails or runs no test.
set -uo pipefail
cd "$(dirname "$0")/.."
suites=("$@")
((${#suites[@]})) || suites=(host ui browser desktop)
export CI=${CI:-}
failed=()
summary=()
total_passed=0
total_failed=0

# Adds a suite's counts to the totals printed on the closing line.
add_counts() {
  local line=$1 passed=0 failures=0
  if [[ $line =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    failures=${BASH_REMATCH[1]}
    passed=$((BASH_REMATCH[2] - failures))
  else
    [[ $line =~ ([0-9]+)\ passed ]] && passed=${BASH_REMATCH[1]}
    [[ $line =~ ([0-9]+)\ failed ]] && failures=${BASH_REMATCH[1]}
  fi
  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failures))
}

# Vitest prints "Tests  N passed (N)"; a suite with no test fails.
vitest_counts() {
  sed 's/\x1b\[[0-9;]*m//g' "$1" | grep -E '^\s+Tests\s' | tail -n 1 | sed 's/^\s*//'
}

# A hung suite must not hold CI until its deadline: each has a time limit, and
# timeout ends the suite's whole process group.
run_suite() {
  local name=$1 limit=$2
  local log="build/test-$name.log"
  shift 2
  echo "== $name tests"
  timeout -k 30 "$limit" "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  ((status == 124)) && echo "$name tests did not finish within $limit s"
  local counts
  case $name in
    host) counts=$(grep -E 'tests passed|tests failed' "$log" | tail -n 1) ;;
    *) counts=$(vitest_counts "$log") ;;
  esac
  if [[ -z $counts ]] || grep -q -E 'out of 0$|\(0\)$' <<<"$counts"; then
    counts="no tests ran"
    status=1
    total_failed=$((total_failed + 1))
  fi
  add_counts "$counts"
  summary+=("$name: $counts")
  ((status == 0)) || failed+=("$name")
}

mkdir -p build
for suite in "${suites[@]}"; do
  case $suite in
    host) run_suite host 900 ctest --test-dir build/host --output-on-failure -j"$(nproc)" ;;
    ui) run_suite ui 1500 bash -c 'cd ui && npx vitest run' ;;
    browser) run_suite browser 1200 bash -c 'cd ui && npx vitest run --config ../e2e/browser/vitest.config.ts' ;;
    desktop)
      run_suite desktop 1200 xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session -- \
        bash -c 'cd ui && npx vitest run --config ../e2e/desktop/vitest.config.ts'
      ;;
    *) echo "unknown suite $suite" >&2; exit 2 ;;
  esac
done

echo
echo "== summary"
printf '  %s\n' "${summary[@]}"
if ((${#failed[@]})); then
  echo "failed suites: ${failed[*]}"
fi
echo "total: $total_passed passed, $total_failed failed"
((${#failed[@]} == 0))
