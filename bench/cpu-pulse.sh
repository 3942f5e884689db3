#!/usr/bin/env bash
# CPU cost of capturing from a sound server at the defaults: starts a private PulseAudio server
# with a null sink, plays a 1 kHz sine at half scale into it, makes the sink's monitor the default
# input, and measures with bench/cpu-capture.sh: the instrument under a private X server with
# fresh settings, Start pressed like a user, and the program's share of one core over three
# stretches, with their median and spread. Usage: bench/cpu-pulse.sh [seconds per stretch, default 20]. The target is a median of
# 2 % or less. Not part of the tests: other work on the machine changes the figures, so look at
# the load average printed first.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"

source scripts/private-pulse-start.sh
start_private_pulse qm_bench="QM bench tone"
pactl set-default-source qm_bench.monitor
# The player asks for short blocks, as a sound card's sink runs; a null sink left alone renders
# two seconds at a time.
sox -n -r 44100 -c 2 -b 16 -e signed-integer -t raw - synth 3600 sine 1000 vol 0.5 2>/dev/null |
    pacat --raw --rate=44100 --channels=2 --format=s16le --latency-msec=20 --device=qm_bench 2>/dev/null &
pids+=($!)
sleep 1

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
bash bench/cpu-capture.sh 3 "$seconds"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
