#!/bin/sh
# Runs a command with a private session bus and an unlocked, throw-away
# Secret Service keyring (gnome-keyring) whose files live in a temporary
# folder; both are stopped when the command ends.
set -eu
if [ "${PELIO_TEST_KEYRING_BUS:-}" != 1 ]; then
  exec env PELIO_TEST_KEYRING_BUS=1 dbus-run-session -- "$0" "$@"
fi
home=$(mktemp -d "${TMPDIR:-/tmp}/pelio-keyring.XXXXXX")
mkdir -m 700 "$home/run" "$home/data"
export XDG_RUNTIME_DIR="$home/run" XDG_DATA_HOME="$home/data"
printf 'pelio-test' | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
daemon=$!
trap 'kill "$daemon" 2>/dev/null; wait "$daemon" 2>/dev/null; rm -rf "$home"' EXIT
tries=0
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true'; do
  tries=$((tries + 1))
  if [ "$tries" -gt 200 ] || ! kill -0 "$daemon" 2>/dev/null; then
    echo "with-keyring: the keyring daemon did not start" >&2
    exit 1
  fi
  sleep 0.05
done
status=0
"$@" || status=$?
exit "$status"
