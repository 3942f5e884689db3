#!/usr/bin/env bash
# CPU cost of capturing the built-in test signal: runs the instrument under a private X server
# with fresh settings, presses Start like a user, lets it capture for 10 s and reports the CPU
# time it used as a percentage of one core. Usage: bench/cpu-test-signal.sh [seconds]. The target
# is under 3 %. Fresh settings open device 0, which is the built-in test signal on a machine
# without any sound input (the build and test machines); elsewhere it is the system's default
# input.
set -euo pipefail
exec bash "$(dirname "$0")/cpu-capture.sh" 1 "${1:-10}"
