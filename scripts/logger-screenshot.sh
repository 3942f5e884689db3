#!/usr/bin/env bash
# The first data log as a newcomer makes it: starts the instrument under a private X server with
# fresh settings (no scale set yet), starts the capture of the built-in test signal, opens the
# data logger with the right button on Save, ticks both channels, types a 0.2 s interval and
# lets it log for a few seconds, then saves the window as docs/logger.png. The first sample sets
# the scale. Usage: scripts/logger-screenshot.sh [out.png]
set -euo pipefail
source "$(dirname "$0")/private-x.sh"
out="${1:-docs/logger.png}"
mkdir -p "$(dirname "$out")"

run_on_private_x 1024x768x24 '
    # Face controls by the middle of their rectangle in twips (15 to a pixel); the logger panel
    # Frame2 stands at 2280, 360 twips.
    at() { echo $((($1 + $3 / 2) / 15)) $((($2 + $4 / 2) / 15)); }
    in_panel() { at $((2280 + $1)) $((360 + $2)) $3 $4; }
    press() { xdotool mousemove --window "$face" $1 $2 click ${3:-1}; sleep 0.2; }
    typein() { press $1 $2; xdotool key ctrl+a; xdotool type --delay 20 "$3"; xdotool key Return; sleep 0.2; }
    press $(at 9840 3720 735 255)             # grid
    press $(at 345 840 735 375)               # Start the capture
    press $(at 10920 1920 615 255) 3          # right button on Save: the logger panel
    press $(in_panel 3240 1080 840 285)       # Left
    press $(in_panel 4140 1080 900 285)       # Right
    typein $(in_panel 1950 690 600 285) 0.2   # interval
    typein $(in_panel 2070 1080 1020 285) 00:10:00
    press $(in_panel 6240 2250 1095 375)      # Start logging
    sleep 10
    xdotool mousemove --window "$face" $(in_panel 3300 3300 10 10)   # the pointer read-out
    sleep 0.5
    import -window root -crop 794x527+0+0 +repage "$1"
' "$out"
echo "saved $out"
