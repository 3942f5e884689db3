#!/usr/bin/env bash
# Starts the instrument under a private X server with fresh settings, sets a readable trace (grid
# on, left channel, lower gain, faster timebase), presses Start, waits a second and saves the face
# as docs/face.png. Usage: scripts/screenshot.sh [output.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/face.png}"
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
    # Buttons are pressed at the middle of their click areas (twips / 15 relative to the window).
    press() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep 0.15; }
    press 680 256            # grid
    press 47 228             # Left
    for _ in 1 2 3; do press 40 132; done   # left gain down to 1/8
    press 115 168; press 115 168            # timebase zoom up twice
    press 47 68              # Start
    sleep 1
    xdotool mousemove 900 700
    import -window root -crop 794x527+0+0 +repage "$2"
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
' _ "$exe" "$out"
echo "saved $out"
