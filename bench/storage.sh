#!/usr/bin/env bash
# Library database: lib_put of 10,000 records with 20 KB covers, then
# lib_get_all, through the bridge commands; the sqlite3 shell running the
# same rows (one autocommit INSERT each, WAL, synchronous=NORMAL) is the peer.
# Each size runs several times in one process over a fresh database, with
# lib_get_all called a few times on each (as the library view does), and
# reports medians, so the small and the large run start from the same
# process state; the first lib_get_all of a fresh process (which also pays
# for the first use of its memory) is reported on its own line.
# Usage: bench/storage.sh <build dir>
set -euo pipefail
build_dir=${1:?usage: bench/storage.sh <build dir>}
driver="$build_dir/tests/core/storage/storage_bench"
command -v sqlite3 >/dev/null || { echo "storage: sqlite3 shell missing (apt-get install sqlite3)"; exit 1; }
[ -x "$driver" ] || { echo "storage: $driver not built"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=10000
small=100

read -r put_small get_small _ < <("$driver" run "$work/small" "$small" 5 5)
read -r put_ours get_ours get_first < <("$driver" run "$work/ours" "$count" 3 3)

peer_db="$work/peer.db"
# The peer gets the table and its indexes; our triggers feed a side table the
# shell does not have.
sqlite3 "$work/ours/config/pelio.db" \
  "SELECT sql || ';' FROM sqlite_master WHERE tbl_name = 'library' AND type IN ('table', 'index') AND sql IS NOT NULL" |
  sqlite3 "$peer_db"
"$driver" peer-sql "$count" > "$work/peer.sql"
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }
start=$(now); sqlite3 "$peer_db" < "$work/peer.sql" > /dev/null; put_peer=$(elapsed "$start")
peer_gets=()
for _ in 1 2 3; do
  start=$(now); sqlite3 "$peer_db" "SELECT * FROM library ORDER BY last_opened DESC" > /dev/null
  peer_gets+=("$(elapsed "$start")")
done
get_peer=$(printf '%s\n' "${peer_gets[@]}" | sort -n | sed -n 2p)

awk -v n="$count" -v s="$small" -v po="$put_ours" -v pp="$put_peer" -v go="$get_ours" -v gp="$get_peer" \
    -v ps="$put_small" -v gs="$get_small" -v gf="$get_first" 'BEGIN {
  printf "lib_put %d records (20 KB covers): ours %.2f s, peer %.2f s, ratio %.2f (goal <= 2)\n", n, po, pp, po / pp
  printf "lib_get_all %d records: ours %.2f s, peer %.2f s, ratio %.2f (goal <= 3)\n", n, go, gp, go / gp
  printf "lib_get_all %d records, first call of a fresh process: ours %.2f s, peer %.2f s, ratio %.2f (goal <= 3)\n", n, gf, gp, gf / gp
  printf "lib_put ms per 1000 records, %d : %d records: ours %.0f ms : %.0f ms, ratio %.2f (goal <= 1.5, linear)\n",
         n, s, po * 1000000 / n, ps * 1000000 / s, (po / n) / (ps / s)
  printf "lib_get_all ms per 1000 records, %d : %d records: ours %.0f ms : %.0f ms, ratio %.2f (goal <= 1.5, linear)\n",
         n, s, go * 1000000 / n, gs * 1000000 / s, (go / n) / (gs / s)
}'
