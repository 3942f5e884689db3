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
source scripts/private-x.sh

mkdir -p "$(dirname "$out")"
qm_conf=("generator.open = 1" "generator.geometry = 810,0,460,400"
    "generator.device = QM-7104 loopback"
    "generator.ch1.waveform = SQUare" "generator.ch1.frequency = 250" "generator.ch1.level = -20"
    "generator.ch2.waveform = TRIangle" "generator.ch2.frequency = 500" "generator.ch2.level = -26")
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
qm_args=(--remote="$port")

run_on_private_x 1280x1024x24 '
    out=$1 seconds=$2 port=$3
    generator=$(find_window "QM-7104 — Signal generator")
    answer=$(python3 - "$port" <<"PY"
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
    sleep "$seconds"
    xdotool mousemove 1270 1010
    eval "$(xdotool getwindowgeometry --shell "$generator")"
    import -window root -crop "$((X + WIDTH))x$((Y + HEIGHT > 530 ? Y + HEIGHT : 530))+0+0" +repage "$out"
' "$out" "$seconds" "$port"
echo "saved $out"
