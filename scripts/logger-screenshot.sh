#!/usr/bin/env bash
# Starts the instrument under a private X server with fresh settings, starts the capture of the
# built-in test signal, opens the data logger with the right button on Save, sets it up by typing
# (both channels, 0.1 s interval, a dBr scale of 80 to 60, grid on) and lets it log for a few
# seconds, then saves the window as docs/logger.png. Usage: scripts/logger-screenshot.sh [out.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/logger.png}"
exe="${QM_EXECUTABLE:-build/qm7104}"

bash scripts/install-deps.sh imagemagick
[ -x "$exe" ] || bash scripts/build.sh

config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
mkdir -p "$(dirname "$out")"

XDG_CONFIG_HOME="$config" xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    "$1" & pid=$!
    for _ in $(seq 100); do
        win=$(xdotool search --name "^QM-7104$" 2>/dev/null | head -1 || true)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || { echo "the window did not appear" >&2; kill $pid; exit 1; }
    xdotool windowmove "$win" 0 0
    sleep 0.5
    # Face controls by the middle of their rectangle in twips (15 to a pixel); the logger panel
    # Frame2 stands at 2280, 360 twips.
    at() { echo $((($1 + $3 / 2) / 15)) $((($2 + $4 / 2) / 15)); }
    in_panel() { at $((2280 + $1)) $((360 + $2)) $3 $4; }
    press() { xdotool mousemove --window "$win" $1 $2 click ${3:-1}; sleep 0.2; }
    typein() { press $1 $2; xdotool key ctrl+a; xdotool type --delay 20 "$3"; xdotool key Return; sleep 0.2; }
    press $(at 9840 3720 735 255)             # grid
    press $(at 345 840 735 375)               # Start the capture
    press $(at 10920 1920 615 255) 3          # right button on Save: the logger panel
    press $(in_panel 3240 1080 840 285)       # Left
    press $(in_panel 4140 1080 900 285)       # Right
    typein $(in_panel 1950 690 600 285) 0.1   # interval
    typein $(in_panel 2070 1080 1020 285) 00:10:00
    typein $(in_panel 6240 1740 1095 285) 80  # top scale
    typein $(in_panel 6240 4470 1095 285) 60  # bottom scale
    press $(in_panel 6240 2250 1095 375)      # Start logging
    sleep 8
    xdotool mousemove --window "$win" $(in_panel 3300 3300 10 10)   # the pointer read-out
    sleep 0.5
    import -window root -crop 794x527+0+0 +repage "$2"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
' _ "$exe" "$out"
echo "saved $out"
