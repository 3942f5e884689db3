#!/usr/bin/env bash
# How long the network analyzer takes to sweep the built-in RC test network from 20 Hz to 20 kHz
# at 10 points a decade, and whether the window answers meanwhile. The real program runs under a
# private X server with its window open, its output and input on the test network, and a client
# drives it by remote control: it starts the sweep, then asks :BODE:STATe? every 50 ms until it is
# over. The remote control is served on the window's own thread, so the slowest answer is the
# longest the window was kept from its user; the first answer waits for Run itself, which opens
# the devices. Also prints the worst difference from the network's exact response and the
# half-power point.
# Usage: bench/bode-sweep.sh [runs]. Targets: the sweep at most 20 s, no answer after the start
# slower than 100 ms. Not in CI: the figures depend on the machine and its load.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-3}"
source scripts/private-x.sh

for run in $(seq "$runs"); do
    qm_conf=("bode.open = 1" "bode.output = QM-7104 RC test network"
        "bode.input = qm7104:rc-test-network")
    port=$((20000 + RANDOM % 20000))
    qm_args=(--remote="$port")
    # No sound server: the built-in card alone, whatever the machine runs.
    PULSE_SERVER="unix:/nonexistent/qm7104-no-server" run_on_private_x 1280x1024x24 '
        port=$1 run=$2
        python3 - "$port" "$run" <<"PY"
import cmath, math, socket, statistics, sys, time
port, run = int(sys.argv[1]), sys.argv[2]
for _ in range(100):
    try:
        s = socket.create_connection(("127.0.0.1", port), timeout=30)
        break
    except OSError:
        time.sleep(0.1)
else:
    sys.exit("the program does not answer")
f = s.makefile("rwb")
def send(line):
    f.write(line.encode() + b"\n"); f.flush()
def ask(line):
    send(line); return f.readline().decode().strip()
send(":BODE:STAR 20;:BODE:STOP 20000;:BODE:POIN 10;:BODE:MODE REF")
ask("*OPC?")
start = time.monotonic()
send(":BODE:RUN")
answers, at = [], []
state = "RUN"
while state == "RUN":
    t = time.monotonic()
    state = ask(":BODE:STATe?")
    answers.append(time.monotonic() - t)
    at.append(t - start)
    time.sleep(0.05)
seconds = time.monotonic() - start
send(":BODE:DATA?")
head = f.read(2)
length = int(f.read(int(head[1:2])))
body = f.read(length).decode(); f.readline()
k = math.tan(math.pi * 1000 / 44100)
worst_db = worst_deg = 0.0
points = []
for line in body.split():
    hz, db, deg = map(float, line.split(","))
    z1 = cmath.exp(-2j * math.pi * hz / 44100)
    h = k * (1 + z1) / ((1 + k) + (k - 1) * z1)
    worst_db = max(worst_db, abs(db - 20 * math.log10(abs(h))))
    worst_deg = max(worst_deg, abs((deg - math.degrees(cmath.phase(h)) + 180) % 360 - 180))
    points.append((hz, db))
# The half-power point: 3.0103 dB below the first point, on a log frequency axis.
target = points[0][1] - 3.0103
corner = float("nan")
for (f0, g0), (f1, g1) in zip(points, points[1:]):
    if g0 >= target > g1:
        corner = 10 ** (math.log10(f0) + (g0 - target) / (g0 - g1) * math.log10(f1 / f0))
        break
print("run %s: %s, %d points in %.2f s; answers while sweeping: %d, median %.1f ms, slowest %.1f ms (%.2f s in), slowest after the start %.1f ms; "
      "worst %.4f dB, %.3f deg from the exact response; half power at %.2f Hz"
      % (run, state, len(points), seconds, len(answers), 1000 * statistics.median(answers),
         1000 * max(answers), at[answers.index(max(answers))], 1000 * max(answers[1:]), worst_db, worst_deg, corner))
PY
    ' "$port" "$run"
done
