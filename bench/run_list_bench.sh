#!/usr/bin/env bash
# Runs the knot --list benchmark side by side with Remind (scripts/install-deps.sh installs it),
# building knot and the benchmark first.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j 4 --target knot bench_list_bench
"$BUILD_DIR/bench/bench_list_bench" "$@"
