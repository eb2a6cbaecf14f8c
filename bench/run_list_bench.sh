#!/usr/bin/env bash
# Runs the knot --list benchmark side by side with Remind, installing Debian's remind first
# when it is missing (the tests never need it), then building knot and the benchmark.
set -euo pipefail
cd "$(dirname "$0")/.."
if ! command -v remind >/dev/null 2>&1; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  if ! $SUDO apt-get install -y -qq --no-install-recommends remind; then
    $SUDO apt-get update -qq
    $SUDO apt-get install -y -qq --no-install-recommends remind
  fi
fi
BUILD_DIR=${BUILD_DIR:-build}
[ -f "$BUILD_DIR/CMakeCache.txt" ] || cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j 8 --target knot bench_list_bench
"$BUILD_DIR/bench/bench_list_bench" "$@"
