#!/usr/bin/env bash
# Installs what is missing, builds the instrument and its command-line renderer
# (build/qm7104-render), and starts the instrument.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
QM_TARGETS="qm7104 qm7104-render" bash scripts/build.sh
exec ./build/qm7104
