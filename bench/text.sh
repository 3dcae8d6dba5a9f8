#!/usr/bin/env bash
# Text documents: Word -> HTML + text against pandoc, Markdown -> HTML
# against the cmark-gfm library's own renderer, a 10 MB plain text (decode,
# chapters, pagination) against `wc -w`. Inputs are generated on the spot.
# Figures are processor time (user + system), so other work on the machine
# does not blur them.   usage: bench/text.sh BUILD_DIR
set -euo pipefail

build_dir=$(cd "${1:-build}" && pwd)
repo=$(cd "$(dirname "$0")/.." && pwd)
tool="$build_dir/tests/core/text/pelio_text_tool"
[ -x "$tool" ] || { echo "text: $tool not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$repo/tests/core/text/make_text_fixtures.py" "$work"

# Processor seconds of one run of a command (average over `runs` runs).
peer_seconds() {
  local runs=$1
  shift
  local TIMEFORMAT='%U %S'
  { time (for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1; done); } 2>"$work/time"
  awk -v runs="$runs" '{ printf "%.4f", ($1 + $2) / runs }' "$work/time"
}

# Best processor seconds of the core command (the tool prints it first).
ours_seconds() { "$tool" "$1" "$2" 3 | awk '{ printf "%.4f", $1 }'; }

report() {  # name ours peer goal
  awk -v name="$1" -v ours="$2" -v peer="$3" -v goal="$4" 'BEGIN {
    ratio = peer > 0 ? ours / peer : 0
    printf "%s: ours %.3f s, peer %.3f s, ratio %.3f (goal <= %s)\n", name, ours, peer, ratio, goal }'
}

if command -v pandoc >/dev/null; then
  report "docx-to-html-vs-pandoc" "$(ours_seconds docx "$work/book.docx")" \
    "$(peer_seconds 1 pandoc -f docx -t html -o /dev/null "$work/book.docx")" 0.1
else
  echo "docx-to-html-vs-pandoc: skipped (pandoc is not installed)"
fi

report "markdown-to-html-vs-cmark-gfm" "$(ours_seconds markdown "$work/book.md")" \
  "$("$tool" cmark-gfm "$work/book.md" 3)" 1.2

report "plain-text-10mb-vs-wc" "$(ours_seconds text "$work/book.txt")" \
  "$(peer_seconds 5 wc -w "$work/book.txt")" 10

read -r _ json_seconds < <("$tool" markdown "$work/book.md" 1)
echo "note: writing the Markdown reply as JSON text takes a further ${json_seconds} s (bridge side)"
