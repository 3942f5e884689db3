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
exe="${QM_EXECUTABLE:-build/qm7104}"

bash scripts/install-deps.sh imagemagick
[ -x "$exe" ] || bash scripts/build.sh

config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
mkdir -p "$(dirname "$out")" "$config/qm7104"
# The analyzer opens at start-up where it stood, waterfall shown, as qm7104.conf says.
printf '%s\n' "spectrum.open = 1" "spectrum.geometry = 0,0,1200,760" "spectrum.waterfall = 1" \
    >"$config/qm7104/qm7104.conf"

XDG_CONFIG_HOME="$config" xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
    set -euo pipefail
    "$1" & pid=$!
    trap "kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true" EXIT
    find() { xdotool search --name "$1" 2>/dev/null | head -1 || true; }
    face=""
    for _ in $(seq 100); do face=$(find "^QM-7104$"); [ -n "$face" ] && break; sleep 0.1; done
    [ -n "$face" ] || { echo "the window did not appear" >&2; exit 1; }
    spectrum=""
    for _ in $(seq 50); do spectrum=$(find "Spectrum analyzer"); [ -n "$spectrum" ] && break; sleep 0.1; done
    [ -n "$spectrum" ] || { echo "the spectrum window did not open" >&2; exit 1; }
    # The face beside it, and Start (the centre of its click area, 345, 840, 735, 375 twips).
    xdotool windowmove "$face" 0 770
    sleep 0.5
    xdotool mousemove --window "$face" 47 68 click 1
    sleep "$3"
    # The pointer on the plot, for the cursor read-out.
    xdotool mousemove --window "$spectrum" 480 200
    sleep 0.5
    import -window "$spectrum" "$2"
' _ "$exe" "$out" "$seconds"
echo "saved $out"
