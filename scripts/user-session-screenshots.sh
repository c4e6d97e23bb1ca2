#!/bin/sh
# One user's session at the program's window on a virtual X display, a
# picture at every step, for looking at by eye; the report it saves as PDF
# becomes page pictures, the XLSX is listed cell by cell.
#   scripts/user-session-screenshots.sh [out-dir] [build-dir] [project]
set -eu
out=${1:-/tmp/gravelon-session}
build=${2:-build/test}
project=${3:-tests/data/calc/topsoil_trench.ewd}
mkdir -p "$out"
rm -f "$out"/*.png "$out"/report.*
cmake --build "$build" -j3 --target user_session_shots
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents"
cp "$project" "$work/"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" ASAN_OPTIONS=detect_leaks=0 QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1400x1000x24" "$build/bin/user_session_shots" "$work/$(basename "$project")" "$out"
pdftoppm -png -r 60 "$out/report.pdf" "$out/report-page"
unzip -p "$out/report.xlsx" xl/sharedStrings.xml | sed 's/<[^>]*>/ /g' | tr -s ' ' | head -c 2000
echo
ls "$out"/*.png
