#!/usr/bin/env bash
# Library view with 10,000 records against 100 records in the same run:
# time to the first painted cards and the web process's memory.
# Usage: bench/library.sh <build dir>
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=$(cd "${1:?usage: bench/library.sh <build dir>}" && pwd)
filler="$build_dir/tests/core/storage/storage_bench"
[ -x "$filler" ] || { echo "library: $filler not built"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$filler" run "$work/small" 100 1 1 >/dev/null
"$filler" run "$work/large" 10000 1 1 >/dev/null
PELIO_BINARY="$build_dir/pelio" SMALL_HOME="$work/small" SMALL_COUNT=100 LARGE_HOME="$work/large" LARGE_COUNT=10000 \
  node bench/library.mjs
