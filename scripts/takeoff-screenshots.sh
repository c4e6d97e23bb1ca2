#!/bin/sh
# Pictures of the Takeoff page in each object kind, the Calculations page
# with the totals of a calculated project and the Overview page, for
# looking at by eye.
#   scripts/takeoff-screenshots.sh [build-dir] [out-dir]
set -eu
build=${1:-build/test}
out=${2:-/tmp/gravelon-takeoff}
mkdir -p "$out"
cmake --build "$build" -j4 --target tst_frmEarth_Takeoff
GRAVELON_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb HOME="$out/home" \
    xvfb-run -a "$build/bin/tst_frmEarth_Takeoff"
ls "$out"/*.png
