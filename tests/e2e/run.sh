#!/usr/bin/env bash
# End-to-end journeys: the real pelio window under Xvfb, driven through
# WebKitWebDriver. Each journey file gets a fresh X display, so pointer or
# keyboard state left by one (some drive real X input) never reaches another.
set -uo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build}
export PELIO_BINARY="$PWD/$build_dir/pelio"

free_display() {
  for n in $(seq 90 140); do
    if [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]]; then echo ":$n"; return; fi
  done
  return 1
}

status=0
passed=0
failed=0
failed_files=()
# JOURNEYS narrows the run to some files, e.g. JOURNEYS=tests/e2e/text.e2e.ts
for journey in ${JOURNEYS:-tests/e2e/*.e2e.ts}; do
  display=$(free_display) || { echo "no free X display" >&2; exit 1; }
  Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do [[ -e /tmp/.X11-unix/X${display#:} ]] && break; sleep 0.1; done
  # Cloud journeys get a private session bus with a throw-away keyring.
  wrapper=()
  [[ $journey == *cloud* ]] && wrapper=(tests/core/cloud/with-keyring.sh)
  if DISPLAY=$display "${wrapper[@]}" npx vitest run --config vitest.e2e.config.ts "$journey"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    failed_files+=("$journey")
    status=1
  fi
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
done
echo "journeys: $passed passed, $failed failed"
for journey in "${failed_files[@]}"; do echo "  failed: $journey"; done
exit $status
