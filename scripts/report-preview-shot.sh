#!/bin/sh
# Shows the report preview on a virtual X display and saves a picture of it
# into the folder given (default /tmp/gravelon-reports).
# Usage: scripts/report-preview-shot.sh [build dir] [folder]
set -e
build=${1:-build/test}
out=${2:-/tmp/gravelon-reports}
mkdir -p "$out"
ASAN_OPTIONS=detect_leaks=0 GRAVELON_SHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a "$build/bin/tst_Report" previewShowsPagesAndSaves >/dev/null 2>&1 || echo "failed: tst_Report"
ls "$out"
