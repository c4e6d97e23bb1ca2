#!/bin/sh
# Times the program's window against the calculation tool's own steps on the
# same project files (bench/window_bench.cpp: open, calculate, and the steps
# of a session at two sizes) on a virtual X display with the accessibility
# bus on, as a screen-reader user runs the program.
#   scripts/window-timing.sh [build-dir] [benchmark filter] [benchmark options]
# e.g. scripts/window-timing.sh build/rel OpenAgainstRead --benchmark_repetitions=5
# A Release build gives the figures to quote (-DCMAKE_BUILD_TYPE=Release
# -DGRAVELON_SANITIZE=OFF).
set -eu
build=${1:-build/rel}
filter=${2:-.}
[ $# -gt 2 ] && shift 2 || set --
cmake --build "$build" -j3 --target window_bench >/dev/null
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
launcher=/usr/libexec/at-spi-bus-launcher
[ -x "$launcher" ] || launcher=/usr/lib/at-spi2-core/at-spi-bus-launcher
exec dbus-run-session -- sh -c '
    if [ -x "$1" ]; then "$1" --launch-immediately & sleep 1; else echo "no accessibility bus launcher: timed without it" >&2; fi
    launcher=$1 bench=$2 filter=$3; shift 3
    exec xvfb-run -a -s "-screen 0 1400x1000x24" "$bench" --benchmark_filter="$filter" "$@"' sh "$launcher" "$build/bin/window_bench" "$filter" "$@"
