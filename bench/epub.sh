#!/usr/bin/env bash
# EPUB open + text extraction in core against pandoc converting the same
# book to plain text. Book: 50 sections of about 20 KB, made here.
# Usage: bench/epub.sh <build-dir>
set -euo pipefail
build_dir=$(cd "${1:?usage: bench/epub.sh <build-dir>}" && pwd)
tool="$build_dir/tests/core/epub/epub_bench_tool"
[ -x "$tool" ] || { echo "epub: $tool not built" >&2; exit 1; }
command -v pandoc >/dev/null || { echo "epub: pandoc not installed (apt-get install pandoc)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
book="$work/bench.epub"
"$tool" make "$book" 50 20000

read -r ours _ < <("$tool" run "$book" 5)

peer=""
for _ in 1 2 3; do
  start=$(date +%s.%N)
  pandoc -f epub -t plain "$book" -o "$work/pandoc.txt"
  elapsed=$(awk -v a="$(date +%s.%N)" -v b="$start" 'BEGIN { print a - b }')
  peer=$(awk -v e="$elapsed" -v p="$peer" 'BEGIN { print (p == "" || e < p) ? e : p }')
done

awk -v ours="$ours" -v peer="$peer" 'BEGIN {
  printf "epub_open_and_text: ours %.4f s, peer %.4f s, ratio %.4f (goal <= 0.1)\n", ours, peer, ours / peer }'
