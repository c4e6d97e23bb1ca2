#!/bin/sh
# Pictures of the 3-D view and the 3-D colour dialog for a look, under a
# real X server: scripts/plot3d-shots.sh [build dir] [output dir]
set -e
build=${1:-build/test}
out=${2:-/tmp/plot3d-shots}
mkdir -p "$out"
for t in tst_qmv_plot3d tst_dlg_3dColor; do
    [ -x "$build/bin/$t" ] || continue
    ASAN_OPTIONS=detect_leaks=0 GRAVELON_SHOT_DIR="$out" QT_QPA_PLATFORM=xcb xvfb-run -a "$build/bin/$t" >/dev/null
done
ls "$out"
