#!/bin/sh
# Starts the program on a project under a virtual X display, takes a picture
# of its window, closes it with the window manager's close message and shows
# the "[Main Form]" section it left; then starts it again to see it come back.
#   scripts/main-window-close.sh [build-dir] [project] [out-dir]
set -eu
build=${1:-build/test}
project=${2:-tests/data/calc/level_fill.ewd}
out=${3:-/tmp/gravelon-close}
rm -rf "$out"
mkdir -p "$out/home/Documents"
cp "$project" "$out/"
cc -O1 -DWM_CLOSE_NO_CLICK -o "$out/wm-close" "$(dirname "$0")/wm-close.c" -lX11 -lpng
cmake --build "$build" -j4 --target gravelon
run() {
    HOME="$out/home" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 xvfb-run -a sh -c \
        "\"$build/bin/gravelon\" \"$out/$(basename "$project")\" & pid=\$!; \"$out/wm-close\" Gravelon \"$out/$1.png\"; wait \$pid"
}
run first
ini=$(find "$out/home/Documents" -name '*.ini' | head -1)
echo "settings: $ini"
sed -n '/^\[Main Form\]/,/^\[/p' "$ini"
sed -n '/^\[Project Files\]/,/^\[/p' "$ini"
run second
ls "$out"/*.png
