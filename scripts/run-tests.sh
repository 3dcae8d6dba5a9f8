#!/usr/bin/env bash
# Runs every test: core (CTest), front end (Vitest), end-to-end journeys (Xvfb + WebDriver),
# then the core again under AddressSanitizer + UndefinedBehaviorSanitizer with
# every fuzz target for TEST_FUZZ_SECONDS (default 20) over its seeds.
# Usage: scripts/run-tests.sh [build folder] [sanitizer build folder]
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
sanitized_dir=${2:-build-fuzz}
status=0

echo "== core tests"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" || status=1

echo "== front-end tests"
npx vitest run --config vitest.config.ts || status=1

echo "== end-to-end journeys"
tests/e2e/run.sh "$build_dir" || status=1

echo "== sanitizer build (ASan + UBSan): core tests and short fuzz runs"
if scripts/sanitized-build.sh "$sanitized_dir"; then
  ctest --test-dir "$sanitized_dir" --output-on-failure -j "$(nproc)" || status=1
  FUZZ_SECONDS=${TEST_FUZZ_SECONDS:-20} FUZZ_SEEDS_ONLY=1 scripts/fuzz.sh "$sanitized_dir" || status=1
else
  status=1
fi

exit $status
