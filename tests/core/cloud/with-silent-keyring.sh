#!/bin/sh
# Runs a command with a private session bus whose Secret Service never
# answers: with-silent-keyring.sh SERVICE COMMAND [ARGS…], SERVICE being the
# silent_secret_service program. PELIO_SILENT_KEYRING_LOG names the file
# where the service notes each call it swallowed. All is stopped when the
# command ends.
set -eu
if [ "${PELIO_TEST_SILENT_BUS:-}" != 1 ]; then
  exec env PELIO_TEST_SILENT_BUS=1 dbus-run-session -- "$0" "$@"
fi
service=$1
shift
home=$(mktemp -d "${TMPDIR:-/tmp}/pelio-silent-keyring.XXXXXX")
export PELIO_SILENT_KEYRING_LOG="$home/calls"
"$service" &
daemon=$!
# The service dies of the signal; its status is not the command's.
trap 'kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null || true; rm -rf "$home"' EXIT
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$daemon" 2>/dev/null; then
    echo "with-silent-keyring: the silent service did not start" >&2
    exit 1
  fi
  sleep 0.05
done
status=0
"$@" || status=$?
exit "$status"
