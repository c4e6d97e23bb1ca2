#!/usr/bin/env bash
# Runs the random-input session on many seeds and prints, for each failure
# (crash, sanitizer report, hang, damaged project), its seed and the command
# that replays it.
#
#   scripts/random-session.sh [--build DIR] [--first SEED] [--seeds N] [--time SECONDS]
#                             [--per SECONDS] [--jobs J] [--logs DIR] [--kills]
#
# Seeds FIRST, FIRST+1, ... each run for --per seconds (default 60), J at a
# time (default 2), until N seeds ran or --time seconds are used up (the
# first of the two; default: 10 seeds). The session digitizes with the
# simulated tablet and is handed damaged projects. With --kills every other
# seed saves often and is killed at a random moment, mostly inside a save;
# the folder it left is then checked: every project old or new and whole,
# and each saves again. The sanitizer build is expected:
#   cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGRAVELON_SANITIZE=ON
#   cmake --build build/test --target random_session gravelon_kill_in_save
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
kills=0
while [ $# -gt 0 ]; do
    case "$1" in
        --build) build=$2; shift 2 ;;
        --first) first=$2; shift 2 ;;
        --seeds) seeds=$2; shift 2 ;;
        --time) total=$2; shift 2 ;;
        --per) per=$2; shift 2 ;;
        --jobs) jobs=$2; shift 2 ;;
        --logs) logs=$2; shift 2 ;;
        --kills) kills=1; shift ;;
        *) sed -n '2,18p' "$0"; exit 2 ;;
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
# A copy of the program and its libraries, so that a rebuild meanwhile
# leaves the runs alone.
built=$(realpath "$program")
cp "$program" "$logs/random_session"
program=$logs/random_session
mkdir -p "$logs/lib"
cp -a "$build"/lib/*.so* "$logs/lib/" 2>/dev/null
export LD_LIBRARY_PATH=$logs/lib${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
shim=$(realpath "$logs/lib/libgravelon_kill_in_save.so" 2>/dev/null)
if [ "$kills" -eq 1 ] && [ ! -f "$shim" ]; then
    echo "no $build/lib/libgravelon_kill_in_save.so: build the target gravelon_kill_in_save first" >&2
    exit 2
fi

export QT_QPA_PLATFORM=offscreen LC_ALL=C
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

start=$(date +%s)
ran=0
failed=0
declare -A running=()

inputs=0
points=0
opened=0
killed=0
killedInSave=0
# Counts what a seed's log (every input traced) shows.
tally() {
    local log=$1 n
    n=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#'); inputs=$((inputs + ${n:-0}))
    n=$(grep -c 'puck button 1 tapped' "$log"); points=$((points + n))
    n=$(grep -cE '^#[0-9]* (start the program .+|file dialog "[^"]*Open[^"]*": .*\.ewd|recent projects gain)' "$log")
    opened=$((opened + n))
}

# A killed seed: the folder it left is checked; what it found is the seed's verdict.
checkKilled() {
    local seed=$1 rc=$2
    local log=$logs/seed-$seed.log
    if [ "$rc" -ne 137 ] && [ "$rc" -ne 0 ]; then
        return "$rc"
    fi
    if [ "$rc" -eq 137 ]; then
        killed=$((killed + 1))
        grep -q 'kill_in_save: killed' "$log" && killedInSave=$((killedInSave + 1))
    fi
    "$program" --check "$logs/root-$seed" >>"$log" 2>&1 || return 4
    rm -rf "$logs/root-$seed"
    return 0
}

# Reports a finished seed; its log says why it failed.
finish() {
    local seed=$1 rc=$2
    local log=$logs/seed-$seed.log
    ran=$((ran + 1))
    tally "$log"
    if [ -n "${killAt[$seed]:-}" ]; then
        checkKilled "$seed" "$rc"; rc=$?
    fi
    if [ "$rc" -eq 0 ]; then
        local n
        n=$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')
        echo "seed $seed: passed (${n:-0} inputs${killAt[$seed]:+, killed})"
        return
    fi
    failed=$((failed + 1))
    local why steps
    why=$(grep -m1 -E 'RANDOM SESSION FAILURE|ERROR: (Address|Leak)Sanitizer|runtime error' "$log")
    steps=$(grep -o -m1 'at input [0-9]*' "$log" | grep -o '[0-9]*')
    echo "seed $seed: FAILED (exit $rc): ${why:-see the log}"
    echo "  log:    $log"
    if [ -n "${killAt[$seed]:-}" ]; then
        echo "  replay: $root/scripts/random-session.sh --first $seed --seeds 1 --per $per --kills"
        echo "          (killed after ${killAt[$seed]} s; folder kept in $logs/root-$seed)"
    else
        echo "  replay: $root/scripts/random-session.sh --first $seed --seeds 1 --per $per"
        echo "          or: $built --seed $seed --seconds $per ${steps:+--steps $steps }--trace"
    fi
}
declare -A killAt=()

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
    if [ "$kills" -eq 1 ] && [ $((seed % 2)) -eq 1 ]; then
        # Killed at a random moment, or sooner inside a save by the preloaded shim.
        killAt[$seed]=$(( (seed * 7919) % per + 10 ))
        GRAVELON_KILL_SEED=$seed GRAVELON_KILL_CHANCE=0.01 LD_PRELOAD=$shim \
        ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 \
            timeout --signal=KILL "${killAt[$seed]}" "$program" --seed "$seed" --seconds "$per" --trace \
            --saves --root "$logs/root-$seed" >"$logs/seed-$seed.log" 2>&1 &
    else
        # The program's own watchdog ends a hang; the timeout is a last resort.
        timeout --signal=KILL $((per * 3 + 120)) "$program" --seed "$seed" --seconds "$per" --trace \
            >"$logs/seed-$seed.log" 2>&1 &
    fi
    running[$seed]=$!
    seed=$((seed + 1))
done
for s in "${!running[@]}"; do
    wait "${running[$s]}"; finish "$s" $?
done

echo "random session: $ran seeds ($first..$((seed - 1))) of $per s, $(( $(date +%s) - start )) s in all," \
     "$inputs inputs, $points puck points, $opened projects opened, $killed kills ($killedInSave inside a save)," \
     "$failed failed; logs in $logs"
[ "$failed" -eq 0 ]
