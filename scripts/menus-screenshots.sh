#!/bin/sh
# Pictures of the help window and the about box, for looking at by eye.
#   scripts/menus-screenshots.sh [build-dir] [out-dir]
set -eu
build=${1:-build/test}
out=${2:-/tmp/gravelon-menus}
mkdir -p "$out"
cmake --build "$build" -j4 --target tst_frmEarth_Menus gravelon_help
ASAN_OPTIONS=detect_leaks=0 GRAVELON_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb HOME="$out/home" \
    xvfb-run -a "$build/bin/tst_frmEarth_Menus" helpOpensTheContentsTheIndexAndAContext aboutBoxShowsTheBuildVersion
ls "$out"/*.png
cmake --build "$build" -j4 --target tst_frmEarth_View
ASAN_OPTIONS=detect_leaks=0 GRAVELON_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb HOME="$out/home" \
    xvfb-run -a "$build/bin/tst_frmEarth_View" fitProjectFitsTheProjectView
ls "$out"/takeoff-zoom.png
