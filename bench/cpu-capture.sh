#!/usr/bin/env bash
# The measuring loop of the CPU scripts: runs the instrument under a private X server with fresh
# settings, presses Start like a user, checks that the capture runs and reports the program's
# share of one core over each of STRETCHES stretches of SECONDS, then (for several) their median
# and spread. The input is whatever fresh settings open: the caller sets up the sound server.
# Usage: bench/cpu-capture.sh STRETCHES SECONDS
set -euo pipefail
source "$(dirname "$0")/../scripts/private-x.sh"
stretches="${1:?stretches}"
seconds="${2:?seconds}"

run_on_private_x 1024x768x24 '
    stretches=$1 seconds=$2
    press_start
    shares=()
    for run in $(seq "$stretches"); do
        share=$(core_share "$seconds")
        echo "stretch $run: $share % of one core over ${seconds} s"
        shares+=("$share")
    done
    [ "$stretches" -gt 1 ] || exit 0
    printf "%s\n" "${shares[@]}" | sort -n | awk "
        { v[NR] = \$1 }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf \"median %.2f %% of one core, spread %.2f (%.2f to %.2f)\n\", m, v[NR] - v[1], v[1], v[NR] }"
' "$stretches" "$seconds"
