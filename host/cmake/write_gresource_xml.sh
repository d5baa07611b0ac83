#!/bin/sh
# Lists every file of the built UI, plus the page bridge, in a GResource bundle description.
set -eu
dist=$1 bridge=$2 out=$3
[ -f "$dist/index.html" ] || { echo "the UI is not built: $dist/index.html is missing" >&2; exit 1; }
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<gresources>'
  echo '  <gresource prefix="/app/zarvel/ui">'
  (cd "$dist" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) | while read -r f; do
    echo "    <file compressed=\"true\">$f</file>"
  done
  echo '  </gresource>'
  echo '  <gresource prefix="/app/zarvel/host">'
  echo "    <file>$(basename "$bridge")</file>"
  echo '  </gresource>'
  echo '</gresources>'
} > "$out.tmp"
mv "$out.tmp" "$out"
