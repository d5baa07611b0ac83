#!/usr/bin/env bash
# Builds and runs the content search and folder scan benchmark from a fresh checkout.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/bench-search"
cmake -S "$root/bench/search" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_search >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/zarvel-bench-search-XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$build/bench_search" "$work" "$@"
