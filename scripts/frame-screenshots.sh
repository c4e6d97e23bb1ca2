#!/bin/sh
# Pictures of the main window, one per task page, for looking at by eye:
# runs the frame's page test on a virtual X display and saves what it shows.
#   scripts/frame-screenshots.sh [build-dir] [out-dir]
set -eu
build=${1:-build/test}
out=${2:-/tmp/gravelon-frame}
mkdir -p "$out"
cmake --build "$build" -j4 --target tst_frmEarth_Base
GRAVELON_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb HOME="$out/home" ASAN_OPTIONS=detect_leaks=0 \
    xvfb-run -a "$build/bin/tst_frmEarth_Base" everyPageIsReachable menusInOrder load3DMatrixFromTheCalculationGrid
ls "$out"/page*.png
