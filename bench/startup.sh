#!/usr/bin/env bash
# Cold start of pelio to the page's first command, against WebKitGTK's
# MiniBrowser loading a blank page, both started through WebKitWebDriver;
# and the median round trip of a bridge command.
set -euo pipefail
cd "$(dirname "$0")/.."
PELIO_BINARY="$1/pelio" node bench/startup.mjs
