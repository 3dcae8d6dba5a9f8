#!/usr/bin/env bash
# Crash safety: 100 writers (settings, records, book files, full texts and a
# backup import each round) killed with SIGKILL at random moments; after each
# kill and the next start's recovery, every acknowledged write must be intact
# and an import whole or absent (see tests/core/storage/kill_trials.cpp).
# Usage: bench/crash_safety.sh <build dir> [trials]
set -euo pipefail
build_dir=${1:?usage: bench/crash_safety.sh <build dir>}
driver="$build_dir/tests/core/storage/pelio_kill_trials"
[ -x "$driver" ] || { echo "crash safety: $driver not built"; exit 1; }
"$driver" "${2:-100}"
