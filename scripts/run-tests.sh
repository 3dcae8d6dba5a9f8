#!/usr/bin/env bash
# Runs every test: core (CTest), the core again under AddressSanitizer and
# UndefinedBehaviorSanitizer with a short run of every fuzz target, front end
# (Vitest), end-to-end journeys (Xvfb + WebDriver).
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
sanitized_dir=${PELIO_SANITIZED_DIR:-build-fuzz}
status=0

echo "== core tests"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" || status=1

echo "== core tests under AddressSanitizer + UndefinedBehaviorSanitizer"
if scripts/sanitized-build.sh "$sanitized_dir"; then
  ctest --test-dir "$sanitized_dir" --output-on-failure -j "$(nproc)" || status=1
  echo "== fuzz targets, 20 s each from their seeds"
  FUZZ_SECONDS=20 FUZZ_SEEDS_ONLY=1 scripts/fuzz.sh "$sanitized_dir" || status=1
else
  status=1
fi

echo "== front-end tests"
npx vitest run --config vitest.config.ts || status=1

echo "== end-to-end journeys"
tests/e2e/run.sh "$build_dir" || status=1

exit $status
