#!/usr/bin/env bash
# Installs what Gravelon needs to build, run and test on Debian 12.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends \
    build-essential cmake ninja-build ccache pkg-config \
    clang libclang-rt-14-dev \
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev \
    libgtest-dev libgmock-dev libbenchmark-dev \
    libxlsxwriter-dev libcanberra-dev libzip-dev libsqlite3-dev sqlite3 \
    fonts-liberation2 fonts-dejavu-core \
    poppler-utils unzip \
    xvfb xauth valgrind
