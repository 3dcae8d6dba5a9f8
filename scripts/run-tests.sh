#!/usr/bin/env bash
# Runs every test: core (CTest), front end (Vitest), end-to-end journeys (Xvfb + WebDriver).
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build}
status=0

echo "== core tests"
ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)" || status=1

echo "== front-end tests"
npx vitest run --config vitest.config.ts || status=1

echo "== end-to-end journeys"
tests/e2e/run.sh "$build_dir" || status=1

exit $status
