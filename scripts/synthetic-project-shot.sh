#!/bin/sh
# Saves the benchmarks' synthetic project (a real-sized one) to a file, opens
# it with the program under a virtual X display, shows the Takeoff page and
# takes a picture of the window, for a person to look at.
#   scripts/synthetic-project-shot.sh [build-dir] [typical|small] [out-dir]
set -eu
build=${1:-build/test}
size=${2:-typical}
out=${3:-/tmp/gravelon-synthetic}
rm -rf "$out"
mkdir -p "$out/home/Documents"
cc -O1 -o "$out/wm-close" "$(dirname "$0")/wm-close.c" -lX11 -lpng -l:libXtst.so.6
cmake --build "$build" -j4 --target gravelon save_synthetic
ASAN_OPTIONS=detect_leaks=0 "$build/bin/save_synthetic" "$out/synthetic.ewd" "$size"
HOME="$out/home" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 timeout 600 xvfb-run -a \
    -s "-screen 0 1400x1000x24" sh -c \
    "\"$build/bin/gravelon\" \"$out/synthetic.ewd\" & pid=\$!;
     \"$out/wm-close\" 'Gravelon (' \"$out/window.png\" 300 60 71; wait \$pid"
ls "$out"/*.png
