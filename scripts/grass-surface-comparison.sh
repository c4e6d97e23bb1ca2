#!/bin/sh
# The surface build beside GRASS r.surf.contour on the same contours, per
# node: the benchmarks' synthetic site, its existing contours rasterized at
# a node a foot (the surface benchmark's spacing) and interpolated by
# r.surf.contour, against the surface benchmark's build of the same site
# (both surfaces, areas, points and design lines). Processor seconds (user
# and system, every thread of the build counted) on both sides, so that a
# loaded machine compares fairly; wall seconds beside them.
#   scripts/grass-surface-comparison.sh [build-dir] [typical|large]
# Skips, with exit status 0, when no grass program is installed.
set -eu
build=${1:-build/rel}
size=${2:-typical}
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
"$build/bin/save_synthetic" "$out/site.ewd" "$size" "$out/contours.txt"

# GRASS: import, rasterize (not timed), then r.surf.contour timed alone.
cat >"$out/run.sh" <<SCRIPT
set -e
v.in.ascii -n -z format=standard input="$out/contours.txt" output=contours --quiet
g.region w=-0.5 e=$n.5 s=-0.5 n=$n.5 res=1 --quiet
v.to.rast input=contours output=contours use=z type=line --quiet
/usr/bin/time -f "%U %S %e" -o "$out/grass.time" r.surf.contour input=contours output=surface --quiet
SCRIPT
grass --tmp-location XY --exec sh "$out/run.sh" >"$out/grass.log" 2>&1 || {
    cat "$out/grass.log"
    exit 1
}
grass_s=$(awk '{print $1 + $2}' "$out/grass.time")
grass_wall=$(awk '{print $3}' "$out/grass.time")
cells=$(( (n + 1) * (n + 1) ))

"$build/bin/surface_bench" --benchmark_filter="^$bench" --benchmark_format=json >"$out/bench.json" 2>/dev/null
ours_s=$(python3 -c "import json,sys; b=json.load(open(sys.argv[1]))['benchmarks'][0]; print(b['cpu_time'] / 1000)" "$out/bench.json")
ours_wall=$(python3 -c "import json,sys; b=json.load(open(sys.argv[1]))['benchmarks'][0]; print(b['real_time'] / 1000)" "$out/bench.json")
nodes=$(( n * n ))

python3 - "$grass_s" "$cells" "$ours_s" "$nodes" "$size" "$grass_wall" "$ours_wall" <<'PY'
import sys
g, cells, o, nodes, size = float(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
gw, ow = float(sys.argv[6]), float(sys.argv[7])
gp, op = g / cells, o / nodes
print(f"{size} site: r.surf.contour {g:.2f} s processor, {gw:.2f} s wall for {cells} cells ({gp * 1e9:.0f} ns a cell)")
print(f"{size} site: surface build  {o:.2f} s processor, {ow:.2f} s wall for {nodes} nodes ({op * 1e9:.0f} ns a node)")
print(f"per node, the surface build is {gp / op:.0f} times as fast by processor time, "
      f"{(gw / cells) / (ow / nodes):.0f} times by wall time")
PY
