#!/usr/bin/env bash
# Runs the instrument under a private X server with fresh settings, presses Start like a user,
# lets it capture for 10 s and reports the CPU time it used as a percentage of one core.
# Usage: bench/cpu-test-signal.sh [seconds]. The target is under 3 %.
# Fresh settings open device 0, which is the built-in test signal on a machine without any sound
# input (the build and test machines); elsewhere it is the system's default input.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
exe="${QM_EXECUTABLE:-build/qm7104}"
bash scripts/install-deps.sh imagemagick
[ -x "$exe" ] || bash scripts/build.sh

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
XDG_CONFIG_HOME="$work" xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    exe=$1 seconds=$2
    "$exe" & pid=$!
    trap "kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true" EXIT
    win=""
    for _ in $(seq 100); do
        win=$(xdotool search --name "^QM-7104$" 2>/dev/null | head -1 || true)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || { echo "the window did not appear" >&2; exit 1; }
    xdotool windowmove "$win" 0 0
    sleep 0.5
    # Start: the centre of its click area (345, 840, 735, 375 twips; 15 twips to a pixel).
    xdotool mousemove --window "$win" 47 68 click 1
    sleep 0.5
    xdotool mousemove 1000 750
    # The capture lamp Text28 (1110, 945 twips, 150 x 195) is red while capturing.
    lamp=$(import -window root -crop 1x1+79+69 -depth 8 txt:- | grep -o "#[0-9A-F]\{6\}" | head -1)
    # The painted lamp is shaded: take it as red when red dominates and blue is low.
    red=$((16#${lamp:1:2})) blue=$((16#${lamp:5:2}))
    if [ "$red" -lt 192 ] || [ "$blue" -gt 128 ]; then
        echo "the capture did not start (lamp Text28 reads $lamp, not red)" >&2
        exit 1
    fi
    ticks() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
    hz=$(getconf CLK_TCK)
    t0=$(ticks); s0=$(date +%s.%N)
    sleep "$seconds"
    t1=$(ticks); s1=$(date +%s.%N)
    awk -v t="$((t1 - t0))" -v hz="$hz" -v a="$s0" -v b="$s1" "BEGIN {
        wall = b - a; cpu = t / hz
        printf \"capturing: %.2f s CPU in %.1f s = %.2f %% of one core\n\", cpu, wall, 100 * cpu / wall
    }"
' _ "$exe" "$seconds"
