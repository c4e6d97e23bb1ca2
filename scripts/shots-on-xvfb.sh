#!/bin/sh
# Runs a picture program on a copy of a project, on a virtual X display
# with a home folder of its own; the pictures go to out-dir.
#   [SHOT_SCREEN=WxH] scripts/shots-on-xvfb.sh PROGRAM OUT_DIR BUILD_DIR PROJECT
set -eu
program=$1 out=$2 build=$3 project=$4
mkdir -p "$out"
rm -f "$out"/*.png
cmake --build "$build" -j3 --target "$program"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents"
cp "$project" "$work/"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 ${SHOT_SCREEN:-1400x1000}x24" "$build/bin/$program" "$work/$(basename "$project")" "$out"
