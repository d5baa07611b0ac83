#!/bin/sh
# Source editor benchmark: needs ui/node_modules, Chromium, the host binary
# (make host), WebKitWebDriver, and a display (started with Xvfb when absent).
set -e
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../ui"
run="npx vitest run --config ../bench/source/vitest.config.ts --reporter=dot --silent=false $*"
if [ -n "$DISPLAY" ]; then
  exec sh -c "$run"
fi
exec xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session -- sh -c "$run"
