#!/usr/bin/env bash
# Starts the instrument under a private X server with fresh settings, starts the capture of the
# built-in test signal (a 1 kHz sine on the left, a 250 Hz square on the right) with the spectrum
# analyzer open and its waterfall shown, lets it run for a while, points into the plot for the
# cursor's read-out, then saves the analyzer's window as docs/spectrum.png.
# Usage: scripts/spectrum-screenshot.sh [out.png] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/spectrum.png}"
seconds="${2:-30}"
source scripts/private-x.sh

mkdir -p "$(dirname "$out")"
# The analyzer opens at start-up where it stood, waterfall shown, as qm7104.conf says.
qm_conf=("spectrum.open = 1" "spectrum.geometry = 0,0,1200,760" "spectrum.waterfall = 1")

run_on_private_x 1280x1024x24 '
    out=$1 seconds=$2
    spectrum=$(find_window "QM-7104 — Spectrum analyzer")
    # The face beside it, and Start (the centre of its click area, 345, 840, 735, 375 twips).
    xdotool windowmove "$face" 0 770
    sleep 0.5
    xdotool mousemove --window "$face" 47 68 click 1
    sleep "$seconds"
    # The pointer on the plot, for the cursor read-out.
    xdotool mousemove --window "$spectrum" 480 200
    sleep 0.5
    import -window "$spectrum" "$out"
' "$out" "$seconds"
echo "saved $out"
