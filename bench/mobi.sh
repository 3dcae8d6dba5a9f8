#!/usr/bin/env bash
# MOBI: a 5 MB book to text (PalmDB records, PalmDOC, HTML to text) against
# calibre's `ebook-convert book.mobi book.txt`, or `mobitool -d` (libmobi)
# where calibre is not installed. The book is made on the spot: HTML prose
# converted by calibre, else written by a small PalmDB writer here.
# Figures are processor time (user + system), so other work on the machine
# does not blur them.   usage: bench/mobi.sh BUILD_DIR
set -euo pipefail

build_dir=$(cd "${1:-build}" && pwd)
tool="$build_dir/tests/core/mobi/pelio_book_tool"
[ -x "$tool" ] || { echo "mobi: $tool not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import random, struct, sys
work = sys.argv[1]
random.seed(20)
words = ("the keeper climbed the narrow stair and watched the grey sea roll beneath a low sky while "
         "gulls wheeled over the harbour wall and lamps burned in the windows of the village").split()
parts = ['<html><head><meta charset="utf-8"><title>Benchmark Book</title></head><body>']
size = 0
chapter = 0
while size < 16_000_000:
    chapter += 1
    parts.append(f'<h1>Chapter {chapter}</h1>')
    for _ in range(40):
        p = '<p>' + ' '.join(random.choice(words) for _ in range(random.randint(40, 120))) + '.</p>'
        parts.append(p)
        size += len(p)
parts.append('</body></html>')
html = '\n'.join(parts).encode()
open(f'{work}/book.html', 'wb').write(html)

# Fallback book: UTF-8 HTML in 4096-byte records, PalmDOC codes that only copy.
records = [html[i:i + 4096] for i in range(0, len(html), 4096)]
header = bytearray(16 + 0xE8)
struct.pack_into('>HxxIHH', header, 0, 2, len(html), len(records), 4096)
header[16:20] = b'MOBI'
struct.pack_into('>III', header, 20, 0xE8, 2, 65001)
struct.pack_into('>I', header, 36, 6)
struct.pack_into('>I', header, 108, 0xFFFFFFFF)
allrec = [bytes(header)] + records
offset = 78 + 8 * len(allrec) + 2
table = b''
for i, r in enumerate(allrec):
    table += struct.pack('>II', offset, i * 2)
    offset += len(r)
head = bytearray(78)
head[0:9] = b'Benchmark'
head[60:68] = b'BOOKMOBI'
struct.pack_into('>H', head, 76, len(allrec))
open(f'{work}/fallback.mobi', 'wb').write(bytes(head) + table + b'\0\0' + b''.join(allrec))
PY

if command -v ebook-convert >/dev/null; then
  ebook-convert "$work/book.html" "$work/book.mobi" >/dev/null 2>&1
else
  mv "$work/fallback.mobi" "$work/book.mobi"
fi
book_mb=$(awk -v b="$(stat -c %s "$work/book.mobi")" 'BEGIN { printf "%.1f", b / 1048576 }')

# Processor seconds of one run of a command (average over `runs` runs).
cpu_seconds() {
  local runs=$1
  shift
  local TIMEFORMAT='%U %S'
  { time (for ((i = 0; i < runs; i++)); do "$@" >/dev/null 2>&1; done); } 2>"$work/time"
  awk -v runs="$runs" '{ printf "%.4f", ($1 + $2) / runs }' "$work/time"
}

report() {  # name ours peer goal
  awk -v name="$1" -v ours="$2" -v peer="$3" -v goal="$4" 'BEGIN {
    ratio = peer > 0 ? ours / peer : 0
    printf "%s: ours %.3f s, peer %.3f s, ratio %.3f (goal <= %s)\n", name, ours, peer, ratio, goal }'
}

ours=$(cpu_seconds 3 "$tool" "$work/book.mobi")
if command -v ebook-convert >/dev/null; then
  report "mobi-${book_mb}mb-to-text-vs-ebook-convert" "$ours" \
    "$(cpu_seconds 1 ebook-convert "$work/book.mobi" "$work/book.txt")" 0.1
elif command -v mobitool >/dev/null; then
  report "mobi-${book_mb}mb-to-text-vs-mobitool" "$ours" \
    "$(cd "$work" && cpu_seconds 3 mobitool -d -o "$work" "$work/book.mobi")" 0.1
else
  echo "mobi-to-text: skipped (neither calibre nor libmobi-tools is installed)"
fi
