#!/bin/sh
# Times Calculate in the program's window with an accessibility client
# listening as a screen reader does (python3-gi's Atspi), against
# gravelon-calc on the same project, on a virtual X display with the
# accessibility bus up. Prints wall and processor seconds of each and the
# accessibility events the window sent during Calculate.
#   scripts/atspi-calc-timing.sh [build-dir] [--no-client] [--runs N] [FILE.ewd...]
# Without files: the window benchmark's typical site (about 630,000 nodes)
# and tests/data/calc/placed_large.ewd. Use a Release build for figures to
# quote (-DCMAKE_BUILD_TYPE=Release -DGRAVELON_SANITIZE=OFF).
# Needs: python3-gi gir1.2-atspi-2.0 at-spi2-core dbus-x11 xdotool xvfb.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-build/rel}
[ $# -gt 0 ] && shift
options=
while [ $# -gt 0 ]; do
    case $1 in
    --no-client | --walk | --count-only | --trace) options="$options $1"; shift ;;
    --runs | --perf | --timeout | --sources) options="$options $1 $2"; shift 2 ;;
    *) break ;;
    esac
done
cmake --build "$build" -j3 --target gravelon gravelon-calc save_synthetic >/dev/null
if [ $# -eq 0 ]; then
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    "$build/bin/save_synthetic" "$work/typical.ewd" typical-dense
    set -- "$work/typical.ewd" "$here/../tests/data/calc/placed_large.ewd"
fi
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || launcher=/usr/lib/at-spi2-core/at-spi-bus-launcher
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0
# shellcheck disable=SC2086
dbus-run-session -- xvfb-run -a -s "-screen 0 1400x1200x24" sh -c '
    "$1" --launch-immediately & launcher=$!
    sleep 1
    shift
    /usr/bin/python3 "$@"; status=$?
    kill $launcher 2>/dev/null
    exit $status' sh "$launcher" "$here/atspi_calc_client.py" $options "$build" "$@"
