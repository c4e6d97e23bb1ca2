#!/bin/sh
# Runs the dialog tests on a virtual X display and saves a picture of each
# dialog they show into the folder given (default /tmp/gravelon-dialogs).
# Usage: scripts/dialog-screenshots.sh [build dir] [folder]
set -e
build=${1:-build/test}
out=${2:-/tmp/gravelon-dialogs}
mkdir -p "$out"
for t in "$build"/bin/tst_dlg* "$build"/bin/tst_qmvscale* "$build"/bin/tst_MRUList; do
    [ -x "$t" ] || continue
    ASAN_OPTIONS=detect_leaks=0 GRAVELON_SHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a "$t" >/dev/null 2>&1 || echo "failed: $t"
done
ls "$out"
