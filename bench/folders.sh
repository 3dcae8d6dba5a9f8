#!/usr/bin/env bash
# Folder rename: in a library of 10,000 books (20 KB covers), renaming a
# folder of 5,000 books against a folder of 100, through the bridge command,
# as time per book moved, by the wall clock and in processor time (on a
# shared machine the wall clock also counts waits for a processor, which
# grow with the length of the task). The cost should grow no faster than
# the folder.
# Peer: the sqlite3 shell running the same UPDATE on the same database.
# Usage: bench/folders.sh <build dir>
set -euo pipefail
build_dir=${1:?usage: bench/folders.sh <build dir>}
driver="$build_dir/tests/core/storage/folders_bench"
[ -x "$driver" ] || { echo "folders: $driver not built"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
books=10000
big=5000
small=100

read -r big_s small_s big_cpu small_cpu < <("$driver" "$work" "$books" "$big" "$small" 5)
# Five renames leave the big folder under its second name; the peer moves it back.
peer_s=""
if command -v sqlite3 >/dev/null; then
  start=$(date +%s.%N)
  sqlite3 "$work/config/pelio.db" "UPDATE library SET folder = 'Big' WHERE folder = 'Big renamed'"
  peer_s=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.4f", b - a }')
fi
awk -v ps="$peer_s" -v n="$books" -v b="$big" -v s="$small" -v bt="$big_s" -v st="$small_s" -v bc="$big_cpu" -v sc="$small_cpu" 'BEGIN {
  printf "folder rename in %d books, ms per book, %d : %d books: %.4f ms : %.4f ms (%.1f ms : %.1f ms), ratio %.2f (goal <= 1)\n",
         n, b, s, bt * 1000 / b, st * 1000 / s, bt * 1000, st * 1000, (bt / b) / (st / s)
  printf "folder rename in %d books, processor ms per book, %d : %d books: %.4f ms : %.4f ms, ratio %.2f\n",
         n, b, s, bc * 1000 / b, sc * 1000 / s, (bc / b) / (sc / s)
  if (ps != "") printf "folder rename of %d books: ours %.2f s, peer (sqlite3 shell UPDATE) %.2f s, ratio %.2f\n", b, bt, ps, bt / ps
}'
