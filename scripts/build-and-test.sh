#!/usr/bin/env bash
# Installs the dependencies, builds everything with the sanitizers and runs
# every test. Benchmarks are built, not run.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DGRAVELON_SANITIZE=ON -DGRAVELON_WERROR=ON -DGRAVELON_SHARED_LIBS=ON
cmake --build build/test -j"$(nproc)"
cd build/test
ctest --output-on-failure -j"$(nproc)" --timeout 600
