#!/bin/sh
# One user's session at the program's window on a virtual X display, a
# picture at every step, for looking at by eye; the report it saves as PDF
# becomes page pictures, the XLSX is listed cell by cell.
#   scripts/user-session-screenshots.sh [out-dir] [build-dir] [project]
set -eu
out=${1:-/tmp/gravelon-session}
mkdir -p "$out"
rm -f "$out"/report.*
"$(dirname "$0")/shots-on-xvfb.sh" user_session_shots "$out" "${2:-build/test}" "${3:-tests/data/calc/topsoil_trench.ewd}"
pdftoppm -png -r 60 "$out/report.pdf" "$out/report-page"
unzip -p "$out/report.xlsx" xl/sharedStrings.xml | sed 's/<[^>]*>/ /g' | tr -s ' ' | head -c 2000
echo
ls "$out"/*.png
