#!/usr/bin/env bash
# Runs every fuzz target (or those named in FUZZ_TARGETS) for FUZZ_SECONDS
# each (default 60). Corpora grow under <folder>/fuzz-corpus/<target>; an
# input that crashes, leaks, hangs or breaks a target's property is kept in
# <folder>/fuzz-findings/<target>/ with a one-line command to reproduce it.
# FUZZ_SEEDS_ONLY=1 starts every target from its seeds alone and keeps no corpus.
# Usage: scripts/fuzz.sh [folder]   (the folder of scripts/sanitized-build.sh)
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}

scripts/sanitized-build.sh "$build_dir" pelio_fuzzers || exit 1
fuzz_dir=$build_dir/tests/fuzz
"$fuzz_dir/make_fuzz_seeds" "$build_dir/fuzz-seeds" || exit 1

targets=${FUZZ_TARGETS:-$(cat "$fuzz_dir/targets.txt")}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for target in $targets; do
  binary=$fuzz_dir/fuzz_$target
  findings=$build_dir/fuzz-findings/$target
  mkdir -p "$findings"
  if [[ ${FUZZ_SEEDS_ONLY:-0} == 1 ]]; then
    corpus=$scratch/$target
  else
    corpus=$build_dir/fuzz-corpus/$target
  fi
  mkdir -p "$corpus"
  log=$build_dir/fuzz-$target.log
  marker=$scratch/started-$target
  touch "$marker"
  # The timeout is generous: the machine may be shared; a real hang still ends as a finding.
  "$binary" "$corpus" "$build_dir/fuzz-seeds/$target" -max_total_time="$seconds" -timeout=60 \
    -rss_limit_mb=2560 -artifact_prefix="$findings/" -print_final_stats=1 >"$log" 2>&1
  rc=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if ((rc == 0)); then
    printf '%-16s %10s runs, corpus %s inputs\n' "$target" "${runs:-?}" "$(find "$corpus" -type f | wc -l)"
  else
    status=1
    finding=$(find "$findings" -type f -newer "$marker" | head -1)
    echo "FINDING in $target ($(grep -m1 -E 'ERROR: |runtime error|Property broken' "$log" || echo "exit $rc"))"
    echo "  log: $log"
    echo "  reproduce: $binary ${finding:-<no input kept>}"
  fi
done
exit $status
