#!/usr/bin/env bash
# Starts the instrument under a private X server with fresh settings, opens the panel guide with
# its input chooser and the topic viewer on each topic, and saves them as docs/help-*.png. The
# Welcome topic is shot as the viewer opens, the others after a click on their entry.
# Usage: scripts/help-screenshots.sh [output folder]
set -euo pipefail
source "$(dirname "$0")/private-x.sh"
out="${1:-docs}"
mkdir -p "$out"

run_on_private_x 1280x1024x24 '
    out=$1
    sleep 0.5
    xdotool mousemove --window "$face" 684 68 click 1      # Help
    guide=$(find_window "Help")
    xdotool windowmove "$guide" 0 0
    sleep 0.5
    xdotool mousemove --window "$guide" 50 10 click 1      # Soundcard Setup
    sleep 0.5
    xdotool mousemove 1200 1000
    shoot "$guide" "$out/help-guide.png"
    xdotool mousemove --window "$guide" 160 10 click 1     # More Help
    viewer=$(find_window " Help")
    xdotool windowmove "$viewer" 0 0
    sleep 0.5
    xdotool mousemove 1200 1000
    shoot "$viewer" "$out/help-welcome.png"
    n=1
    for name in operating interfaces logging; do
        xdotool mousemove --window "$viewer" 40 $((36 + 17 * n)) click 1
        sleep 0.4
        xdotool mousemove 1200 1000
        shoot "$viewer" "$out/help-$name.png"
        n=$((n + 1))
    done
' "$out"
echo "saved $out/help-*.png"
