#!/usr/bin/env bash
# Runs every benchmark script of this folder (bench/<area>.sh BUILD_DIR) and
# prints their ratios against peer tools measured in the same run.
set -uo pipefail
cd "$(dirname "$0")/.."
build_dir=$(realpath "${1:-build}")

if [[ -z ${DISPLAY:-} ]]; then
  for n in $(seq 150 199); do
    [[ ! -e /tmp/.X11-unix/X$n && ! -e /tmp/.X$n-lock ]] && { export DISPLAY=":$n"; break; }
  done
  Xvfb "$DISPLAY" -screen 0 1600x1000x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
  sleep 1
fi

status=0
for script in bench/*.sh; do
  [[ $(basename "$script") == run.sh ]] && continue
  echo "== $(basename "$script" .sh)"
  "$script" "$build_dir" || { echo "benchmark $script failed"; status=1; }
done
exit $status
