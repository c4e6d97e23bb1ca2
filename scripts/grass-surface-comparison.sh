#!/bin/sh
# The surface build beside GRASS r.surf.contour on the same contours, per
# node: the benchmarks' synthetic site, its existing contours rasterized at
# a node a foot (the surface benchmark's spacing) and interpolated by
# r.surf.contour, against the surface benchmark's build of the same site
# (both surfaces, areas, points and design lines). Processor seconds (user
# and system, every thread of the build counted) on both sides, so that a
# loaded machine compares fairly; wall seconds beside them.
#   scripts/grass-surface-comparison.sh [build-dir] [typical|large] [runs]
# Each side runs `runs` times (5 unless told), taking turns, each run in a
# process of its own, and the medians are compared: a single run pays for
# the first touch of its memory by what ran just before it (on a virtual
# machine up to 30 ms of a 90 ms build), which is noise, not speed.
# Skips, with exit status 0, when no grass program is installed.
set -eu
build=${1:-build/rel}
size=${2:-typical}
runs=${3:-5}
if ! command -v grass >/dev/null 2>&1; then
    echo "grass is not installed: comparison skipped"
    exit 0
fi
case $size in
large) n=1732 bench=Large_Build ;;
*) size=typical n=707 bench=Typical_Build ;;
esac
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cmake --build "$build" -j3 --target save_synthetic surface_bench >/dev/null
build=$(cd "$build" && pwd) # the runs inside the GRASS session too
"$build/bin/save_synthetic" "$out/site.ewd" "$size" "$out/contours.txt"

# GRASS: import, rasterize (not timed), then r.surf.contour timed alone,
# in turn with the surface benchmark's build.
cat >"$out/run.sh" <<SCRIPT
set -e
v.in.ascii -n -z format=standard input="$out/contours.txt" output=contours --quiet
g.region w=-0.5 e=$n.5 s=-0.5 n=$n.5 res=1 --quiet
v.to.rast input=contours output=contours use=z type=line --quiet
i=1
while [ \$i -le $runs ]; do
    /usr/bin/time -f "%U %S %e" -o "$out/grass.\$i.time" r.surf.contour input=contours output=surface --overwrite --quiet
    "$build/bin/surface_bench" --benchmark_filter="^$bench" --benchmark_format=json >"$out/bench.\$i.json" 2>/dev/null
    i=\$((i + 1))
done
SCRIPT
grass --tmp-location XY --exec sh "$out/run.sh" >"$out/grass.log" 2>&1 || {
    cat "$out/grass.log"
    exit 1
}
cells=$(( (n + 1) * (n + 1) ))
nodes=$(( n * n ))
# Medians over the runs: processor and wall seconds of each side.
set -- $(python3 - "$out" "$runs" <<'PY'
import json, statistics, sys
out, runs = sys.argv[1], int(sys.argv[2])
g = [open(f"{out}/grass.{i}.time").read().split() for i in range(1, runs + 1)]
b = [json.load(open(f"{out}/bench.{i}.json"))["benchmarks"][0] for i in range(1, runs + 1)]
print(statistics.median(float(u) + float(s) for u, s, _ in g), statistics.median(float(e) for _, _, e in g),
      statistics.median(x["cpu_time"] / 1000 for x in b), statistics.median(x["real_time"] / 1000 for x in b),
      f'{min(x["cpu_time"] for x in b) / 1000:.3f}', f'{max(x["cpu_time"] for x in b) / 1000:.3f}')
PY
)
grass_s=$1 grass_wall=$2 ours_s=$3 ours_wall=$4 ours_lo=$5 ours_hi=$6
echo "medians of $runs runs a side, each in a fresh process, taking turns; load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "surface build runs: $ours_lo .. $ours_hi s processor"

python3 - "$grass_s" "$cells" "$ours_s" "$nodes" "$size" "$grass_wall" "$ours_wall" <<'PY'
import sys
g, cells, o, nodes, size = float(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
gw, ow = float(sys.argv[6]), float(sys.argv[7])
gp, op = g / cells, o / nodes
print(f"{size} site: r.surf.contour {g:.2f} s processor, {gw:.2f} s wall for {cells} cells ({gp * 1e9:.0f} ns a cell)")
print(f"{size} site: surface build  {o:.3f} s processor, {ow:.3f} s wall for {nodes} nodes ({op * 1e9:.0f} ns a node)")
print(f"per node, the surface build is {gp / op:.0f} times as fast by processor time, "
      f"{(gw / cells) / (ow / nodes):.0f} times by wall time")
PY
