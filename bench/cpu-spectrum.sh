#!/usr/bin/env bash
# What the spectrum analyser adds to the program's CPU time: the instrument runs under a private
# X server on the built-in test signal with fresh settings; Start like a user, then the CPU used
# over the same stretch (a) with the scope alone, (b) with the spectrum window open at its
# defaults (16384 points, both channels, a new spectrum 21.5 times a second), (c) with its
# waterfall shown too. Prints each as a percentage of one core and the differences.
# Usage: bench/cpu-spectrum.sh [seconds per stretch]. Targets: (b) - (a) at most 1.5 %,
# (c) - (b) at most 1 %. Not in CI: the figures depend on the machine and its load.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
exe="${QM_EXECUTABLE:-build/qm7104}"
bash scripts/install-deps.sh imagemagick
[ -x "$exe" ] || bash scripts/build.sh

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
XDG_CONFIG_HOME="$work" xvfb-run -a -s "-screen 0 1600x1000x24" bash -c '
    set -euo pipefail
    exe=$1 seconds=$2
    "$exe" & pid=$!
    trap "kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true" EXIT
    find() { xdotool search --name "$1" 2>/dev/null | head -1 || true; }
    face=""
    for _ in $(seq 100); do face=$(find "^QM-7104$"); [ -n "$face" ] && break; sleep 0.1; done
    [ -n "$face" ] || { echo "the window did not appear" >&2; exit 1; }
    xdotool windowmove "$face" 0 0
    sleep 0.5
    # Start: the centre of its click area (345, 840, 735, 375 twips; 15 twips to a pixel).
    xdotool mousemove --window "$face" 47 68 click 1
    sleep 0.5
    lamp=$(import -window root -crop 1x1+79+69 -depth 8 txt:- | grep -o "#[0-9A-F]\{6\}" | head -1)
    red=$((16#${lamp:1:2})) blue=$((16#${lamp:5:2}))
    if [ "$red" -lt 192 ] || [ "$blue" -gt 128 ]; then
        echo "the capture did not start (lamp Text28 reads $lamp, not red)" >&2
        exit 1
    fi
    hz=$(getconf CLK_TCK)
    ticks() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
    measure() { # prints the share of one core over $seconds
        local t0 s0 t1 s1
        sleep 1
        t0=$(ticks); s0=$(date +%s.%N)
        sleep "$seconds"
        t1=$(ticks); s1=$(date +%s.%N)
        awk -v t="$((t1 - t0))" -v hz="$hz" -v a="$s0" -v b="$s1" "BEGIN { printf \"%.2f\", 100 * t / hz / (b - a) }"
    }
    a=$(measure)
    # The instrument menu'"'"'s shortcut opens the analyser.
    xdotool mousemove --window "$face" 300 40 key ctrl+f
    spectrum=""
    for _ in $(seq 50); do spectrum=$(find "Spectrum analyzer"); [ -n "$spectrum" ] && break; sleep 0.1; done
    [ -n "$spectrum" ] || { echo "the spectrum window did not open" >&2; exit 1; }
    xdotool windowmove "$spectrum" 400 0
    b=$(measure)
    # Alt+W: the Waterfall check box.
    xdotool mousemove --window "$spectrum" 300 300 key alt+w
    c=$(measure)
    awk -v a="$a" -v b="$b" -v c="$c" "BEGIN {
        printf \"scope alone:             %5.2f %% of one core\n\", a
        printf \"with the spectrum:       %5.2f %% (+%.2f)\n\", b, b - a
        printf \"with the waterfall too:  %5.2f %% (+%.2f)\n\", c, c - b
    }"
' _ "$exe" "$seconds"
