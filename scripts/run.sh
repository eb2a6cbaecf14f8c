#!/usr/bin/env bash
# Installs what is needed, builds knot and runs it on the bundled demonstration events:
# the window on a desktop, the terminal listing where no display is available. Only the program
# and what it reads are built (not the tests, fuzzers and benchmarks).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$(nproc)" --target knot knot_tables knot_app_files
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$BUILD_DIR/program/knot" "$@"
else
  exec "$BUILD_DIR/program/knot" --list "$@"
fi
