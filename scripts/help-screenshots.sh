#!/usr/bin/env bash
# Starts the instrument under a private X server with fresh settings, opens the panel guide with
# its input chooser and the topic viewer on each topic, and saves them as docs/help-*.png.
# Usage: scripts/help-screenshots.sh [output folder]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs}"
exe="${QM_EXECUTABLE:-build/qm7104}"

bash scripts/install-deps.sh imagemagick
[ -x "$exe" ] || bash scripts/build.sh

config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
mkdir -p "$out"

XDG_CONFIG_HOME="$config" xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    set -euo pipefail
    exe=$1 out=$2
    "$exe" & pid=$!
    find_window() {
        for _ in $(seq 100); do
            win=$(xdotool search --name "^$1\$" 2>/dev/null | head -1 || true)
            [ -n "$win" ] && { echo "$win"; return; }
            sleep 0.1
        done
        echo "the window \"$1\" did not appear" >&2
        kill $pid; exit 1
    }
    shoot() { # window, file
        eval "$(xdotool getwindowgeometry --shell "$1")"
        import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
    }
    face=$(find_window "QM-7104")
    sleep 1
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
    n=0
    for name in welcome operating interfaces logging; do
        xdotool mousemove --window "$viewer" 40 $((36 + 17 * n)) click 1
        sleep 0.4
        xdotool mousemove 1200 1000
        shoot "$viewer" "$out/help-$name.png"
        n=$((n + 1))
    done
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
' _ "$exe" "$out"
echo "saved $out/help-*.png"
