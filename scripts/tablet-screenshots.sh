#!/usr/bin/env bash
# Pictures of the button setup dialog, the puck dialogs and the digitizer
# information, taken while their tests run under a virtual X server.
#   scripts/tablet-screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
build="${1:-build/test}"
out="${2:-/tmp/gravelon-tablet-shots}"
mkdir -p "$out"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
HOME="$home" XDG_CONFIG_HOME="$home/.config" LC_ALL=C GRAVELON_SCREENSHOT_DIR="$out" \
    ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb \
    xvfb-run -a "$build/bin/tst_puck_dialogs" > "$out/run.log" 2>&1 || { cat "$out/run.log"; exit 1; }
ls "$out"/*.png
