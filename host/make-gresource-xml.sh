#!/usr/bin/env bash
# Writes the GResource manifest for every file of the built front end.
set -euo pipefail
dist=$1
out=$2
[[ -f "$dist/index.html" ]] || { echo "missing $dist/index.html: run npm run build" >&2; exit 1; }
{
  echo '<?xml version="1.0" encoding="UTF-8"?>'
  echo '<gresources>'
  echo '  <gresource prefix="/app/pelio/frontend">'
  (cd "$dist" && find . -type f ! -name '.*' | sed 's|^\./||' | LC_ALL=C sort) | while read -r file; do
    echo "    <file compressed=\"true\">${file}</file>"
  done
  echo '  </gresource>'
  echo '</gresources>'
} > "$out.tmp"
mv "$out.tmp" "$out"
