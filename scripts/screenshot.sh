#!/usr/bin/env bash
# Starts the instrument under a private X server with fresh settings, sets a readable trace (grid
# on, left channel, lower gain, faster timebase), presses Start, waits a second and saves the face
# as docs/face.png. Usage: scripts/screenshot.sh [output.png]
set -euo pipefail
source "$(dirname "$0")/private-x.sh"
out="${1:-docs/face.png}"
mkdir -p "$(dirname "$out")"

run_on_private_x 1024x768x24 '
    # Buttons are pressed at the middle of their click areas (twips / 15 relative to the window).
    press() { xdotool mousemove --window "$face" "$1" "$2" click 1; sleep 0.15; }
    press 680 256            # grid
    press 47 228             # Left
    for _ in 1 2 3; do press 40 132; done   # left gain down to 1/8
    press 115 168; press 115 168            # timebase zoom up twice
    press 47 68              # Start
    sleep 1
    xdotool mousemove 900 700
    import -window root -crop 794x527+0+0 +repage "$1"
' "$out"
echo "saved $out"
