#!/usr/bin/env bash
# Documents opened in the real window: a 1,000-page PDF (page 1 rendered and
# shown, against mutool drawing page 1) and a 50-section EPUB (open to first
# display, next section, whole open against pandoc).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build_dir/tests/core/pdf/pdf_bench" make "$work/book.pdf" 1000
"$build_dir/tests/core/epub/epub_bench_tool" make "$work/book.epub" 50 20000

source bench/lib/timing.sh
mutool_page=$(best_of_3 mutool draw -q -r 108 -o "$work/page1.png" "$work/book.pdf" 1)
pandoc_epub=$(best_of_3 pandoc -f epub -t plain "$work/book.epub" -o "$work/book.txt")

PELIO_BINARY="$build_dir/pelio" BENCH_PDF="$work/book.pdf" BENCH_EPUB="$work/book.epub" \
  MUTOOL_PAGE="$mutool_page" PANDOC_EPUB="$pandoc_epub" node bench/reader.mjs
