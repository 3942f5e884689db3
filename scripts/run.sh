#!/usr/bin/env bash
# Installs what is missing, builds, and starts the instrument.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
QM_TARGETS=qm7104 bash scripts/build.sh
exec ./build/qm7104
