#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test under a private X server, so that the
# end-to-end tests have a display and nothing pops up on the developer's desktop.
# The tests run one at a time: several end-to-end tests drive real windows, sound servers and
# sound devices, and on two cores they must not take each other's time or input.
# A failed test runs once more: the end-to-end tests wait on real windows and sound servers, and
# a program start that a slow moment holds past a window's wait must not fail the whole run.
# -noreset: an X server that resets when its last client leaves refuses the next program that
# connects during the reset.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir build --output-on-failure --timeout 300 \
    --repeat until-pass:2
