#!/usr/bin/env bash
# Runs the test suites (all, or those named) and fails when any fails or runs no test.
# The counts come from each runner's machine-readable report (build/test-NAME.json
# or .xml, read by scripts/test-report.py); the console output, kept in
# build/test-NAME.log as well, is for people.
set -uo pipefail
cd "$(dirname "$0")/.."
suites=("$@")
((${#suites[@]})) || suites=(host ui browser desktop)
export CI=${CI:-}
reports=$PWD/build
failed_suites=()
summary=()
failed_tests=()
skipped_tests=()
total_passed=0
total_failed=0
total_skipped=0

# A hung suite must not hold CI until its deadline: each has a time limit, and
# timeout ends the suite's whole process group.
run_suite() {
  local name=$1 limit=$2 report=$3
  shift 3
  local log="build/test-$name.log"
  rm -f "$report"
  echo "== $name tests"
  timeout -k 30 "$limit" "$@" 2>&1 | tee "$log"
  local status=${PIPESTATUS[0]}
  ((status == 124)) && echo "$name tests did not finish within $limit s"

  local read passed=0 failures=0 skips=0 line text
  if read=$(python3 scripts/test-report.py "$report"); then
    read -r _ passed failures skips <<<"${read%%$'\n'*}"
    while IFS= read -r line; do
      case $line in
        failed\ *) failed_tests+=("$name: ${line#failed }") ;;
        skipped\ *) skipped_tests+=("$name: ${line#skipped }") ;;
      esac
    done <<<"${read#*$'\n'}"
    text="$passed passed, $failures failed, $skips skipped"
    # A suite of which nothing ran (or everything was skipped) showed nothing.
    if ((passed + failures == 0)); then
      text="no tests ran ($skips skipped)"
      failures=1
    fi
  else
    text="no report from the runner"
    failures=1
  fi
  ((status != 0 && status != 124)) && ((failures == 0)) && text+="; the runner exited with $status"
  ((status == 124)) && text+="; stopped after $limit s"
  ((failures > 0 && status == 0)) && status=1

  total_passed=$((total_passed + passed))
  total_failed=$((total_failed + failures))
  total_skipped=$((total_skipped + skips))
  summary+=("$name: $text")
  ((status == 0)) || failed_suites+=("$name")
}

# vitest_suite NAME LIMIT 'VITEST OPTIONS' [COMMAND TO RUN VITEST UNDER...]
vitest_suite() {
  local name=$1 limit=$2 options=$3
  shift 3
  local report="$reports/test-$name.json"
  # shellcheck disable=SC2086 # the options are words
  run_suite "$name" "$limit" "$report" "$@" bash -c \
    'cd ui && npx vitest run "$@" --reporter=default --reporter=json --outputFile.json="$0"' \
    "$report" $options
}

mkdir -p build
for suite in "${suites[@]}"; do
  case $suite in
    host)
      run_suite host 900 "$reports/test-host.xml" \
        ctest --test-dir build/host --output-on-failure -j"$(nproc)" --output-junit "$reports/test-host.xml"
      ;;
    ui) vitest_suite ui 1500 '' ;;
    browser) vitest_suite browser 1200 '--config ../e2e/browser/vitest.config.ts' ;;
    desktop)
      vitest_suite desktop 1200 '--config ../e2e/desktop/vitest.config.ts' \
        xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session --
      ;;
    *) echo "unknown suite $suite" >&2; exit 2 ;;
  esac
done

echo
echo "== summary"
printf '  %s\n' "${summary[@]}"
if ((${#skipped_tests[@]})); then
  echo "skipped tests:"
  printf '  %s\n' "${skipped_tests[@]}"
fi
if ((${#failed_tests[@]})); then
  echo "failed tests:"
  printf '  %s\n' "${failed_tests[@]}"
fi
if ((${#failed_suites[@]})); then
  echo "failed suites: ${failed_suites[*]}"
fi
echo "total: $total_passed passed, $total_failed failed, $total_skipped skipped"
((${#failed_suites[@]} == 0))
