#!/bin/sh
# The grid-data export dialog over a calculated project, and the squares
# exported to PDF as page images, for looking at by eye.
#   scripts/grid-export-screenshots.sh [build-dir] [out-dir]
set -eu
build=${1:-build/test}
out=${2:-/tmp/gravelon-grid-export}
mkdir -p "$out"
cmake --build "$build" -j4 --target tst_frmEarth_GridExport gravelon-report
GRAVELON_SCREENSHOT_DIR="$out" QT_QPA_PLATFORM=xcb HOME="$out/home" ASAN_OPTIONS=detect_leaks=0 \
    xvfb-run -a "$build/bin/tst_frmEarth_GridExport"
HOME="$out/home" "$build/bin/gravelon-report" tests/data/calc/topsoil_trench.ewd grid-data "$out/grid.pdf"
pdftoppm -png -r 60 "$out/grid.pdf" "$out/grid-page"
ls "$out"/*.png
