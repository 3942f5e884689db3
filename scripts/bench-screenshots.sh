#!/usr/bin/env bash
# Pictures of the bench for the README and the software centre, on the built-in devices alone:
# starts the program under a private X server with fresh settings and its windows placed, sweeps
# the built-in RC test network with the network analyzer (through remote control), then captures
# the built-in test signal with the spectrum analyzer and the measurements open, and saves
#   bench.png         the face, the spectrum analyzer and the network analyzer's plot together
#   bode.png          the network analyzer's window
#   measurements.png  the measurements window
# into the folder given (default docs/).
# Usage: scripts/bench-screenshots.sh [folder] [seconds of capture before the pictures]
set -euo pipefail
cd "$(dirname "$0")/.."
out="${1:-docs}"
seconds="${2:-30}"
exe="${QM_EXECUTABLE:-build/qm7104}"

bash scripts/install-deps.sh imagemagick
[ -x "$exe" ] || QM_TARGETS=qm7104 bash scripts/build.sh

config="$(mktemp -d)"
trap 'rm -rf "$config"' EXIT
mkdir -p "$out" "$config/qm7104"
# Where each window opens, and what it starts with: the face's input is the test signal, the
# analyzer's output and input the RC test network.
printf '%s\n' \
    "input = test-signal" "bode.input = qm7104:rc-test-network" \
    "spectrum.open = 1" "spectrum.geometry = 1060,0,860,1200" "spectrum.waterfall = 1" \
    "bode.open = 1" "bode.geometry = 0,560,1050,640" \
    "bode.output = QM-7104 RC test network" "bode.start = 20" "bode.stop = 20000" \
    "bode.points = 10" "measurement.geometry = 1060,0,360,440" \
    >"$config/qm7104/qm7104.conf"
port=$((20000 + RANDOM % 20000))

XDG_CONFIG_HOME="$config" xvfb-run -a -s "-screen 0 1920x1200x24" bash -c '
    set -euo pipefail
    exe=$1 out=$2 seconds=$3 port=$4
    "$exe" --remote="$port" & pid=$!
    trap "kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true" EXIT
    find() { xdotool search --name "$1" 2>/dev/null | head -1 || true; }
    face=""
    for _ in $(seq 100); do face=$(find "^QM-7104$"); [ -n "$face" ] && break; sleep 0.1; done
    [ -n "$face" ] || { echo "the window did not appear" >&2; exit 1; }
    for title in "Spectrum analyzer" "Network analyzer"; do
        w=""
        for _ in $(seq 50); do w=$(find "$title"); [ -n "$w" ] && break; sleep 0.1; done
        [ -n "$w" ] || { echo "$title did not open" >&2; exit 1; }
    done
    bode=$(find "Network analyzer")
    xdotool windowmove "$face" 0 0
    # A sweep of the RC test network, then the scope on the test signal.
    python3 - "$port" <<"PY"
import socket, sys, time
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=120)
f = s.makefile("rw", newline="\n")
def send(line): f.write(line + "\n"); f.flush()
def ask(line): send(line); return f.readline().strip()
send(":BODE:RUN")
for _ in range(1200):
    state = ask(":BODE:STATe?")
    if state != "RUN": break
    time.sleep(0.1)
if state != "DONE": sys.exit("the sweep ended as " + state + ": " + ask(":SYSTem:ERRor?"))
send(":RUN")
print("errors:", ask(":SYSTem:ERRor?"))
PY
    sleep "$seconds"
    import -window root "$out/bench.png"
    import -window "$bode" "$out/bode.png"
    # The measurements last, over the spectrum analyzer.
    python3 -c "import socket,sys; socket.create_connection((\"127.0.0.1\", int(sys.argv[1]))).sendall(b\":DISPlay:WINDow:OPEN MEAS\\n\")" "$port"
    measurements=""
    for _ in $(seq 50); do measurements=$(find "Measurements"); [ -n "$measurements" ] && break; sleep 0.1; done
    [ -n "$measurements" ] || { echo "the measurements did not open" >&2; exit 1; }
    sleep 1
    import -window "$measurements" "$out/measurements.png"
' _ "$exe" "$out" "$seconds" "$port"
echo "saved $out/bench.png $out/bode.png $out/measurements.png"
