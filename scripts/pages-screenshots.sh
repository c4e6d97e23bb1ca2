#!/bin/sh
# Pictures of the calculated pages (grid data, cross sections, soil
# analysis) and the 3-D view from two angles, for looking at by eye.
#   scripts/pages-screenshots.sh [build-dir] [out-dir]
set -eu
build=${1:-build/test}
out=${2:-/tmp/gravelon-pages}
mkdir -p "$out"
cmake --build "$build" -j4 --target tst_frmEarth_Pages
GRAVELON_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb HOME="$out/home" \
    xvfb-run -a "$build/bin/tst_frmEarth_Pages"
ls "$out"/*.png
