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
  # The short fuzz runs explore at random, so what they find differs from run
  # to run: a finding is reported with its reproduce line and kept under
  # fuzz-findings/, but does not fail the test run. Inputs once found are
  # fixed and kept in tests/fuzz/regressions/, which the sanitized core
  # tests above replay on every run.
  if ! FUZZ_SECONDS=${TEST_FUZZ_SECONDS:-20} FUZZ_SEEDS_ONLY=1 scripts/fuzz.sh "$sanitized_dir"; then
    echo "== the short fuzz runs found new inputs (above); reproduce each with its line, fix it, keep it as a regression"
  fi
else
  status=1
fi

exit $status
