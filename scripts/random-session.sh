#!/usr/bin/env bash
# Runs the random-input session on many seeds and prints, for each failure
# (crash, sanitizer report, hang, damaged project), its seed and the command
# that replays it.
#
#   scripts/random-session.sh [--build DIR] [--first SEED] [--seeds N] [--time SECONDS]
#                             [--per SECONDS] [--jobs J] [--logs DIR]
#
# Seeds FIRST, FIRST+1, ... each run for --per seconds (default 60), J at a
# time (default 2), until N seeds ran or --time seconds are used up (the
# first of the two; default: 10 seeds). The sanitizer build is expected:
#   cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGRAVELON_SANITIZE=ON
#   cmake --build build/test --target random_session
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

build=build/test
first=$(( $(date +%s) % 100000 ))
seeds=
total=
per=60
jobs=2
logs=
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --first) first=$2; shift 2 ;;
        --seeds) seeds=$2; shift 2 ;;
        --time) total=$2; shift 2 ;;
        --per) per=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --logs) logs=$2; shift 2 ;;
        *) sed -n '2,13p' "$0"; exit 2 ;;
    esac
done
[ -z "$seeds" ] && [ -z "$total" ] && seeds=10
program=$build/bin/random_session
if [ ! -x "$program" ]; then
    echo "no $program: build the target random_session first" >&2
    exit 2
fi
logs=${logs:-$(mktemp -d /tmp/random-session-logs.XXXXXX)}
mkdir -p "$logs"
# A copy, so that a rebuild meanwhile leaves the runs alone.
built=$(realpath "$program")
cp "$program" "$logs/random_session"
program=$logs/random_session

export QT_QPA_PLATFORM=offscreen LC_ALL=C
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

start=$(date +%s)
ran=0
failed=0
declare -A running=()

# Reports a finished seed; its log says why it failed.
finish() {
    local seed=$1 rc=$2
    local log=$logs/seed-$seed.log
    ran=$((ran + 1))
    if [ "$rc" -eq 0 ]; then
        echo "seed $seed: passed ($(grep -o '[0-9]* inputs' "$log" | tail -1))"
        return
    fi
    failed=$((failed + 1))
    local why steps
    why=$(grep -m1 -E 'RANDOM SESSION FAILURE|ERROR: (Address|Leak)Sanitizer|runtime error' "$log")
    steps=$(grep -o -m1 'at input [0-9]*' "$log" | grep -o '[0-9]*')
    echo "seed $seed: FAILED (exit $rc): ${why:-see the log}"
    echo "  log:    $log"
    echo "  replay: $root/scripts/random-session.sh --first $seed --seeds 1 --per $per"
    echo "          or: $built --seed $seed --seconds $per ${steps:+--steps $steps }--trace"
}

seed=$first
while :; do
    now=$(date +%s)
    if [ -n "$seeds" ] && [ $((seed - first)) -ge "$seeds" ]; then break; fi
    if [ -n "$total" ] && [ $((now - start + per)) -gt "$total" ] && [ $((seed - first)) -gt 0 ]; then break; fi
    while [ ${#running[@]} -ge "$jobs" ]; do
        for s in "${!running[@]}"; do
            if ! kill -0 "${running[$s]}" 2>/dev/null; then
                wait "${running[$s]}"; finish "$s" $?
                unset "running[$s]"
            fi
        done
        sleep 1
    done
    # The program's own watchdog ends a hang; the timeout is a last resort.
    timeout --signal=KILL $((per * 3 + 120)) "$program" --seed "$seed" --seconds "$per" --trace \
        >"$logs/seed-$seed.log" 2>&1 &
    running[$seed]=$!
    seed=$((seed + 1))
done
for s in "${!running[@]}"; do
    wait "${running[$s]}"; finish "$s" $?
done

echo "random session: $ran seeds ($first..$((seed - 1))) of $per s, $(( $(date +%s) - start )) s in all," \
     "$failed failed; logs in $logs"
[ "$failed" -eq 0 ]
