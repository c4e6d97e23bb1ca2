#!/bin/sh
# The main window at a large and a small size, every page, and the Open and
# Save dialogs, for a look at their layout.
#   scripts/layout-screenshots.sh [build-dir] [out-dir] [project]
set -eu
out=${2:-/tmp/gravelon-layout}
SHOT_SCREEN=1920x1200 "$(dirname "$0")/shots-on-xvfb.sh" layout_shots "$out" "${1:-build/test}" \
    "${3:-tests/data/calc/topsoil_trench.ewd}"
ls "$out"/*.png
