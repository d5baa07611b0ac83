#!/bin/sh
# Long-document benchmark, in Chromium and in the program window: needs ui/node_modules, the built
# UI and host binary (make host), Chromium, WebKitWebDriver, and a display (started with Xvfb when
# absent). BENCH_ENGINES=Chromium runs the Chromium column alone.
set -e
here=$(cd "$(dirname "$0")" && pwd)
cd "$here/../../ui"
run="npx vitest run --config ../bench/editor/vitest.config.ts --reporter=dot --silent=false $*"
if [ -n "$DISPLAY" ]; then
  exec sh -c "$run"
fi
exec xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session -- sh -c "$run"
