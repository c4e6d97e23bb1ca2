#!/bin/sh
# Pictures of the windows objects are edited with, on a virtual X display,
# for looking at by eye: the properties panel of every kind, the properties
# dialog of every kind, the elevation dialogs, Define Trench, the soil type
# lookup and Boring Log Setup.
#   scripts/editing-screenshots.sh [out-dir] [build-dir] [project]
set -eu
out=${1:-/tmp/gravelon-editing}
"$(dirname "$0")/shots-on-xvfb.sh" editing_shots "$out" "${2:-build/test}" "${3:-tests/data/calc/report_totals.ewd}"
ls "$out"/*.png
