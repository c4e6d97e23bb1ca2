#!/bin/sh
# The window as a new user first gets it on screens of 1366 x 768 and
# 800 x 600, the Takeoff page fitted, an object's properties, and the
# window enlarged, for a look at the layout.
#   scripts/window-size-screenshots.sh [build-dir] [out-dir] [project]
set -eu
out=${2:-/tmp/gravelon-window-size}
build=${1:-build/test}
project=${3:-samples/sample-site.ewd}
mkdir -p "$out"
for screen in 1366x768 800x600; do
    SHOT_SCREEN=$screen "$(dirname "$0")/shots-on-xvfb.sh" window_size_shots "$out/$screen" "$build" "$project" ||
        echo "window_size_shots on $screen: exit $?" >&2
done
ls "$out"/*/*.png
