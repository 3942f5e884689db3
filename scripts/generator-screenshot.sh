#!/usr/bin/env bash
# Starts the instrument under a private X server with fresh settings and the generator's window
# open beside the face: a 250 Hz square on the left and a 500 Hz triangle on the right, played
# into the built-in loopback. A remote-control client chooses the loopback as the scope's input,
# switches the output on and starts the capture, as a user would with the chooser, Play and
# Start, and Dual is pressed on the face; after a while the face and the generator's window are saved as one picture,
# docs/generator-loopback.png.
# Usage: scripts/generator-screenshot.sh [out.png] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs/generator-loopback.png}"
seconds="${2:-5}"
exe="${QM_EXECUTABLE:-build/qm7104}"

bash scripts/install-deps.sh imagemagick
[ -x "$exe" ] || bash scripts/build.sh

config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
mkdir -p "$(dirname "$out")" "$config/qm7104"
printf '%s\n' "generator.open = 1" "generator.geometry = 810,0,460,400" \
    "generator.device = QM-7104 loopback" \
    "generator.ch1.waveform = SQUare" "generator.ch1.frequency = 250" "generator.ch1.level = -20" \
    "generator.ch2.waveform = TRIangle" "generator.ch2.frequency = 500" "generator.ch2.level = -26" \
    >"$config/qm7104/qm7104.conf"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

XDG_CONFIG_HOME="$config" xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    set -euo pipefail
    "$1" --remote="$4" & pid=$!
    trap "kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true" EXIT
    find() { xdotool search --name "$1" 2>/dev/null | head -1 || true; }
    face=""
    for _ in $(seq 100); do face=$(find "^QM-7104"); [ -n "$face" ] && break; sleep 0.1; done
    [ -n "$face" ] || { echo "the window did not appear" >&2; exit 1; }
    generator=""
    for _ in $(seq 50); do generator=$(find "Signal generator"); [ -n "$generator" ] && break; sleep 0.1; done
    [ -n "$generator" ] || { echo "the generator window did not open" >&2; exit 1; }
    xdotool windowmove "$face" 0 0
    sleep 0.5
    answer=$(python3 - "$4" <<"PY"
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=10)
s.sendall(b":INP:DEV \"QM-7104 loopback\";:OUTP ON;:RUN;*OPC?;:OUTP?;:SYST:ERR?\n")
data = b""
while not data.endswith(b"\n"):
    data += s.recv(4096)
print(data.decode().strip())
PY
)
    [ "$answer" = "1;1;0,\"No error\"" ] || { echo "the instrument answered: $answer" >&2; exit 1; }
    # Dual, so that both traces show (the centre of its button on the face).
    xdotool mousemove --window "$face" 47 276 click 1
    sleep "$3"
    xdotool mousemove 1270 1010
    eval "$(xdotool getwindowgeometry --shell "$generator")"
    import -window root -crop "$((X + WIDTH))x$((Y + HEIGHT > 530 ? Y + HEIGHT : 530))+0+0" +repage "$2"
' _ "$exe" "$out" "$seconds" "$port"
echo "saved $out"
