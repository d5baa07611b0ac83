#!/usr/bin/env bash
# Takes the screenshots of the editor: the real program under Xvfb, and the same states of the
# browser build in Chromium. PNGs go to build/screenshots (or the folder given).
set -euo pipefail
cd "$(dirname "$0")/../.."
out=$(realpath -m "${1:-build/screenshots}")
mkdir -p "$out"
SCREENSHOTS_DIR=$out xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session -- \
  bash -c 'cd ui && npx vitest run --config ../scripts/screenshots/vitest.config.ts'
(cd ui && node ../scripts/screenshots/browser.mjs "$out")
echo "screenshots in $out"
