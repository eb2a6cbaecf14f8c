#!/usr/bin/env bash
# Installs what is needed, builds knot and runs every test with CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD_DIR" -j "$(nproc)"
# libfaketime names its shared clock after the process that made it and leaves it behind when
# that process is killed (the kill tests do that on purpose); a later process of the same pid then
# fails at its start. The leftovers of processes that no longer run are removed first.
for file in /dev/shm/faketime_shm_* /dev/shm/sem.faketime_sem_*; do
    [ -e "$file" ] || continue
    pid=${file##*_}
    case $pid in *[!0-9]*|'') continue ;; esac
    kill -0 "$pid" 2>/dev/null || rm -f -- "$file"
done
cd "$BUILD_DIR"
ctest --output-on-failure -j "$(nproc)"
