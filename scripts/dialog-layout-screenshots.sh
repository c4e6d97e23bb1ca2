#!/bin/sh
# Pictures of the start-up dialog (both ways it is offered), the about box,
# the Overview page fresh and opened, and the totals list, for a look at
# their layout: scripts/dialog-layout-screenshots.sh [build-dir] [out-dir]
set -eu
build=${1:-build/test}
out=${2:-/tmp/gravelon-dialog-layout}
mkdir -p "$out"
cmake --build "$build" -j3 --target tst_dlg_Startup
ASAN_OPTIONS=detect_leaks=0 GRAVELON_SHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a "$build/bin/tst_dlg_Startup" >/dev/null
ASAN_OPTIONS=detect_leaks=0 scripts/user-session-screenshots.sh "$out/session" "$build" >/dev/null
for shot in 01-startup 02-fresh 04-opened 06-calculated 14-about; do
    cp "$out/session/$shot.png" "$out/"
done
ls "$out"/*.png
