#!/usr/bin/env bash
# PDF benchmarks against MuPDF's mutool (and poppler's pdftotext for reference)
# on a generated 1,000-page text book. Usage: bench/pdf.sh <build dir>
set -euo pipefail
build_dir=${1:-build}
tool="$build_dir/tests/core/pdf/pdf_bench"
[[ -x "$tool" ]] || { echo "pdf: $tool not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
book="$work/book.pdf"
"$tool" make "$book" 1000

source "$(dirname "$0")/lib/timing.sh"

report() {  # name ours peer goal
  printf '%s: ours %.3f s, peer %.3f s, ratio %.2f (goal <= %s)\n' "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)" "$4"
}

ours_text=$(best_of_3 "$tool" text "$book")
mutool_text=$(best_of_3 mutool draw -q -F txt -o "$work/book.txt" "$book")
pdftotext_text=$(best_of_3 pdftotext "$book" "$work/book-poppler.txt")
report "pdf open + full text (1000 pages) vs mutool draw -F txt" "$ours_text" "$mutool_text" 0.8
report "pdf open + full text (1000 pages) vs pdftotext (reference)" "$ours_text" "$pdftotext_text" "-"

scale=1.5
ours_render=$(best_of_3 "$tool" render "$book" 1 "$scale")
mutool_render=$(best_of_3 mutool draw -q -r "$(echo "72 * $scale" | bc)" -o "$work/page1.png" "$book" 1)
report "pdf page 1 rendered to PNG at scale $scale vs mutool draw" "$ours_render" "$mutool_render" 1.5
