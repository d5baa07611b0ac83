#!/usr/bin/env bash
# Builds and runs the document read/write benchmark from a fresh checkout.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$root/build/bench-host-io"
cmake -S "$root/bench/host-io" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" --target bench_host_io >/dev/null
work="$(mktemp -d "${TMPDIR:-/tmp}/zarvel-bench-io-XXXXXX")"
trap 'rm -rf "$work"' EXIT
"$build/bench_host_io" "$work" "$@"
