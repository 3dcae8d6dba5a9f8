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
failures=()

# CTest keeps the names of the tests that failed in its last run.
failed_ctests() {
  local log="$1/Testing/Temporary/LastTestsFailed.log"
  [[ -f $log ]] && sed 's/^[0-9]*:/    /' "$log"
}

echo "== core tests"
if ! ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"; then
  status=1
  failures+=("core tests:" "$(failed_ctests "$build_dir")")
fi

echo "== front-end tests"
if ! npx vitest run --config vitest.config.ts; then
  status=1
  failures+=("front-end tests (their report is above)")
fi

echo "== end-to-end journeys"
journey_log="$build_dir/journeys.log"
if ! tests/e2e/run.sh "$build_dir" | tee "$journey_log"; then
  status=1
  failures+=("journeys:" "$(grep '^  failed:' "$journey_log")")
fi

echo "== sanitizer build (ASan + UBSan): core tests and short fuzz runs"
if scripts/sanitized-build.sh "$sanitized_dir"; then
  if ! ctest --test-dir "$sanitized_dir" --output-on-failure -j "$(nproc)"; then
    status=1
    failures+=("sanitized core tests:" "$(failed_ctests "$sanitized_dir")")
  fi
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
  failures+=("sanitizer build")
fi

# The summary comes last, where a log's tail shows it.
if ((${#failures[@]})); then
  echo "== failed"
  printf '%s\n' "${failures[@]}"
else
  echo "== all tests passed"
fi
exit $status
