#!/bin/sh
# Pictures of the three boxes that guard a project file, each brought up the
# way a user meets it, with the real program under a virtual X display and
# project locks on (as outside the test suite):
#   in-use.png     a second program opens a project the first has open;
#   recover.png    a project whose file is gone, with its backup beside it,
#                  given on the command line;
#   changed.png    File > Save (Ctrl+S) after the file changed on disk.
#   scripts/project-safety-shots.sh [build-dir] [project] [out-dir]
set -eu
build=${1:-build/test}
project=${2:-tests/data/calc/level_fill.ewd}
out=${3:-/tmp/gravelon-project-safety}
rm -rf "$out"
mkdir -p "$out/home/Documents"
here=$(cd "$(dirname "$0")" && pwd)
cc -O1 -DWM_CLOSE_NO_CLICK -o "$out/wm-close" "$here/wm-close.c" -lX11 -lpng
p="$out/site.ewd"
cp "$project" "$p"
unset GRAVELON_PROJECT_LOCKS
export HOME="$out/home" QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0
gravelon="$build/bin/gravelon"

cat >"$out/run.sh" <<EOF
#!/bin/sh
# One display for all three: the first program keeps the project open.
set -u
"$gravelon" "$p" >"$out/first.log" 2>&1 & first=\$!
xdotool search --sync --name '^Gravelon' >/dev/null
sleep 3
"$gravelon" "$p" >"$out/second.log" 2>&1 & second=\$!
"$out/wm-close" "Project In Use" "$out/in-use.png" 60
sleep 2
kill \$second 2>/dev/null; wait \$second 2>/dev/null

# The file changes on disk under the first window; its Save asks.
cp "$p" "$out/copy.ewd" && mv "$out/copy.ewd" "$p"
win=\$(xdotool search --name '^Gravelon' | head -1)
xdotool windowfocus --sync "\$win" 2>/dev/null || xdotool windowfocus "\$win"
xdotool key --clearmodifiers ctrl+s
"$out/wm-close" "Project Changed" "$out/changed.png" 30
sleep 1
kill \$first 2>/dev/null; wait \$first 2>/dev/null

# The project gone, its backup beside it.
cp "$p" "$out/site.~ewd" && rm -f "$p" "$out"/site.~lock
"$gravelon" "$p" >"$out/third.log" 2>&1 & third=\$!
"$out/wm-close" "Recover Project" "$out/recover.png" 60
sleep 3
kill \$third 2>/dev/null; wait \$third 2>/dev/null
EOF
chmod +x "$out/run.sh"
xvfb-run -a -s '-screen 0 1920x1080x24' "$out/run.sh"
ls "$out"/*.png
