#!/bin/sh
# Rendered blocks benchmark: needs ui/node_modules (cd ui && npm ci) and Chromium.
set -e
here=$(cd "$(dirname "$0")" && pwd)
exec node "$here/bench.mjs" "$@"
