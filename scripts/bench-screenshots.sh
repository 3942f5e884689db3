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
[ -x "${QM_EXECUTABLE:-build/qm7104}" ] || QM_TARGETS=qm7104 bash scripts/build.sh
source scripts/private-x.sh

mkdir -p "$out"
# Where each window opens, and what it starts with: the face's input is the test signal, the
# analyzer's output and input the RC test network.
qm_conf=("input = test-signal" "bode.input = qm7104:rc-test-network"
    "spectrum.open = 1" "spectrum.geometry = 1060,0,860,1200" "spectrum.waterfall = 1"
    "bode.open = 1" "bode.geometry = 0,560,1050,640"
    "bode.output = QM-7104 RC test network" "bode.start = 20" "bode.stop = 20000"
    "bode.points = 10" "measurement.geometry = 1060,0,360,440")
port=$((20000 + RANDOM % 20000))
qm_args=(--remote="$port")

run_on_private_x 1920x1200x24 '
    out=$1 seconds=$2 port=$3
    find_window "QM-7104 — Spectrum analyzer" >/dev/null
    bode=$(find_window "QM-7104 — Network analyzer")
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
    measurements=$(find_window "QM-7104 — Measurements")
    sleep 1
    import -window "$measurements" "$out/measurements.png"
' "$out" "$seconds" "$port"
echo "saved $out/bench.png $out/bode.png $out/measurements.png"
