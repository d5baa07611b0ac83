#!/bin/sh
# Markdown engine benchmark: open pipeline against the raw parse, incremental saving at 1 and 5 MB, and
# the pathological parse families. Needs ui/node_modules (cd ui && npm ci).
set -e
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../ui"
exec npx vitest run --config ../bench/markdown/vitest.config.ts --reporter=dot --silent=false "$@"
