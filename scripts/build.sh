#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, warnings on). Extra arguments go to cmake; set
# QM_TARGETS to build only some targets (run.sh builds just the program).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
targets=()
for t in ${QM_TARGETS:-}; do targets+=(--target "$t"); done
cmake --build build -j"$(nproc)" "${targets[@]}"
