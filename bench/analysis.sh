#!/usr/bin/env bash
# Text analysis engine against `wc -w` on the same generated texts: the
# 40,000-character sample and a whole 1 MB text. Usage: bench/analysis.sh <build-dir>
set -euo pipefail
build=${1:?usage: bench/analysis.sh <build-dir>}
tool="$build/tests/core/analysis/analysis_bench_tool"
[[ -x "$tool" ]] || { echo "analysis: $tool not built" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Prose-like English text with names, dialogue and chapters' worth of words.
python3 - "$work" <<'PY'
import random, sys
random.seed(7)
words = ("the river ran past the old house while Elizabeth Bennet said nothing to Mr Darcy of "
         "Pemberley; love and fear, war and peace, the dark forest of England and the Bank "
         "Company in London grew quietly beautiful every morning before the storm").split()
parts, size = [], 0
while size < 1_000_000:
    sentence = " ".join(random.choice(words) for _ in range(random.randint(6, 24)))
    sentence = sentence[0].upper() + sentence[1:] + random.choice([". ", "! ", "? ", ".\n\n"])
    parts.append(sentence)
    size += len(sentence)
text = "".join(parts)[:1_000_000]
open(f"{sys.argv[1]}/whole.txt", "w").write(text)
open(f"{sys.argv[1]}/sample.txt", "w").write(text[:40_000])
PY

source "$(dirname "$0")/lib/timing.sh"
peer_loop() { for ((i = 0; i < $2; i++)); do wc -w "$1"; done; }

report() {  # name file runs goal
  local ours peer
  ours=$(best_of_3 "$tool" "$2" "$3")
  peer=$(best_of_3 peer_loop "$2" "$3")
  LC_ALL=C printf '%s: ours %.3f s, peer %.3f s, ratio %.2f (goal <= %s)\n' \
    "$1" "$ours" "$peer" "$(echo "$ours / $peer" | bc -l)" "$4"
}

report "analysis 40k sample (x50)" "$work/sample.txt" 50 10
report "analysis 1 MB text (x10)" "$work/whole.txt" 10 10
