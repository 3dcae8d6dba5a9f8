#!/usr/bin/env bash
# Search across the library: the sentence search over stored book texts of
# 200 KB each, against `grep -c -i WORD` over the same texts as files, run
# in the same process of this script; then the time per book of a library
# ten times larger. XSEARCH_BOOKS (default 1000) sets the smaller library.
# Usage: bench/xsearch.sh <build dir>
set -euo pipefail
build_dir=${1:?usage: bench/xsearch.sh <build dir>}
driver="$build_dir/tests/core/storage/xsearch_bench"
[ -x "$driver" ] || { echo "xsearch: $driver not built"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
small=${XSEARCH_BOOKS:-1000}
large=$((small * 10))
bytes=200000
word=albatross

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.4f", b - a }'; }

"$driver" fill "$work/small" "$small" "$bytes"
read -r ours_small books_small _ < <("$driver" search "$work/small" "$small" "$word")
start=$(now)
(cd "$work/small/texts" && grep -c -i "$word" -- *.txt > /dev/null || true)
peer=$(elapsed "$start")
rm -rf "$work/small"

"$driver" fill "$work/large" "$large" "$bytes"
read -r ours_large books_large _ < <("$driver" search "$work/large" "$large" "$word")

awk -v n="$small" -v N="$large" -v o="$ours_small" -v p="$peer" -v O="$ours_large" -v b="$books_small" -v B="$books_large" 'BEGIN {
  printf "library search, %d books of 200 KB (%d with hits): ours %.4f s, grep -c -i %.4f s, ratio %.4f (goal <= 0.01)\n", n, b, o, p, o / p
  printf "library search per book, %d : %d books (%d : %d with hits): ratio %.2f (goal <= 1)\n", N, n, B, b, (O / N) / (o / n)
}'
