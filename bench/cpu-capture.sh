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
    # Start: the centre of its click area (345, 840, 735, 375 twips; 15 twips to a pixel).
    xdotool mousemove --window "$face" 47 68 click 1
    sleep 1
    xdotool mousemove 1000 750
    # The capture lamp Text28 (1110, 945 twips, 150 x 195) is red while capturing. The painted
    # lamp is shaded: take it as red when red dominates and blue is low.
    lamp=$(import -window root -crop 1x1+79+69 -depth 8 txt:- | grep -o "#[0-9A-F]\{6\}" | head -1)
    red=$((16#${lamp:1:2})) blue=$((16#${lamp:5:2}))
    if [ "$red" -lt 192 ] || [ "$blue" -gt 128 ]; then
        echo "the capture did not start (lamp Text28 reads $lamp, not red)" >&2
        exit 1
    fi
    ticks() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
    hz=$(getconf CLK_TCK)
    shares=()
    for run in $(seq "$stretches"); do
        t0=$(ticks); s0=$(date +%s.%N)
        sleep "$seconds"
        t1=$(ticks); s1=$(date +%s.%N)
        share=$(awk -v t="$((t1 - t0))" -v hz="$hz" -v a="$s0" -v b="$s1" \
            "BEGIN { printf \"%.2f\", 100 * t / hz / (b - a) }")
        echo "stretch $run: $share % of one core over ${seconds} s"
        shares+=("$share")
    done
    [ "$stretches" -gt 1 ] || exit 0
    printf "%s\n" "${shares[@]}" | sort -n | awk "
        { v[NR] = \$1 }
        END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf \"median %.2f %% of one core, spread %.2f (%.2f to %.2f)\n\", m, v[NR] - v[1], v[1], v[NR] }"
' "$stretches" "$seconds"
