#!/usr/bin/env bash
# Builds the core, its tests and the fuzz targets with clang, AddressSanitizer,
# UndefinedBehaviorSanitizer and libFuzzer's coverage, in their own folder so
# the normal (gcc) build is untouched.
# Usage: scripts/sanitized-build.sh [folder] [cmake --build targets...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-fuzz}
shift || true
jobs=${JOBS:-$(nproc)}

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ "${launcher[@]}" \
  -DPELIO_BUILD_HOST=OFF -DPELIO_BUILD_TESTS=ON -DPELIO_BUILD_FUZZERS=ON >/dev/null
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build_dir" -j "$jobs" "${targets[@]}"
