#!/usr/bin/env bash
# Installs the dependencies, builds the release program and starts it
# (under a virtual display when there is no display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DGRAVELON_BUILD_TESTS=OFF -DGRAVELON_BUILD_BENCH=OFF
cmake --build build/release --target gravelon gravelon-calc gravelon-report hollenbrak-regsvr -j"$(nproc)"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec ./build/release/bin/gravelon "$@"
else
    exec xvfb-run -a ./build/release/bin/gravelon "$@"
fi
