#!/usr/bin/env bash
# Backup file: backup_export of 1,000 books with 20 KB covers and 200 KB
# texts, and backup_import of that file into an empty library, against the
# sqlite3 shell dumping the same database (.dump > file) in the same run.
# Usage: bench/backup.sh <build dir>
set -euo pipefail
build_dir=${1:?usage: bench/backup.sh <build dir>}
driver="$build_dir/tests/core/backup/backup_bench"
command -v sqlite3 >/dev/null || { echo "backup: sqlite3 shell missing (apt-get install sqlite3)"; exit 1; }
[ -x "$driver" ] || { echo "backup: $driver not built"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count=1000

"$driver" fill "$work/source" "$count"
now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }

# Each side runs twice; the faster run counts, so both see a warm page cache.
best() { printf '%s\n' "$@" | sort -n | head -1; }
dumps=()
for _ in 1 2; do
  start=$(now); sqlite3 "$work/source/config/pelio.db" .dump > "$work/dump.sql"; dumps+=("$(elapsed "$start")")
done
exports=()
for _ in 1 2; do
  read -r seconds file < <("$driver" export "$work/source")
  exports+=("$seconds")
done
imports=()
for n in 1 2; do
  read -r seconds books < <("$driver" import "$work/target$n" "$file")
  [[ $books == "$count" ]] || { echo "backup: import made $books records, not $count"; exit 1; }
  imports+=("$seconds")
done

# The same file again into a library that already holds it (cloud sync merges its copy every time).
read -r again _ < <("$driver" import "$work/target1" "$file")
read -r read_s parse_s merge_s < <("$driver" phases "$work/target3" "$file")

awk -v n="$count" -v d="$(best "${dumps[@]}")" -v e="$(best "${exports[@]}")" -v i="$(best "${imports[@]}")" \
    -v size="$(stat -c %s "$file")" -v a="$again" -v r="$read_s" -v p="$parse_s" -v m="$merge_s" 'BEGIN {
  printf "backup_export %d books (20 KB covers, 200 KB texts, %.0f MB file): ours %.2f s, sqlite3 .dump %.2f s, ratio %.2f (goal <= 2)\n", n, size / 1048576, e, d, e / d
  printf "backup_import of that file into an empty library: ours %.2f s, sqlite3 .dump %.2f s, ratio %.2f (goal <= 4)\n", i, d, i / d
  printf "backup_import of the same file again: ours %.2f s, sqlite3 .dump %.2f s, ratio %.2f\n", a, d, a / d
  printf "  import steps: read %.2f s, parse and check %.2f s, merge %.2f s (book texts are indexed for library search as they are stored)\n", r, p, m
}'
