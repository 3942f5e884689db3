#!/usr/bin/env bash
# CPU cost of playing the signal generator: a sine on both channels into a sound server's sink.
# Starts a private PulseAudio server with one null sink, runs the instrument under a private X
# server with fresh settings and remote control on, measures the program's share of one core over
# STRETCHES stretches while it sits idle (after ten seconds to settle), then has a script switch
# the generator on (a 1 kHz sine on both channels, on the null sink) and measures as many
# stretches again, then idle once more with the output off. Prints each stretch, the medians, and
# what playing adds over the mean of the two idle medians. Usage: bench/cpu-generator.sh [seconds per stretch, default
# 20] [stretches, default 3]. The target: playing adds at most 0.5 % of one core. Not part of the
# tests: other work on the machine changes the figures, so look at the load average printed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
stretches="${2:-3}"
source scripts/private-x.sh

source scripts/private-pulse-start.sh
start_private_pulse qm_bench="QM bench output"

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
qm_args=(--remote="$port")
run_on_private_x 1024x768x24 '
    port=$1 seconds=$2 stretches=$3
    # One line to the instrument, its answer (if it gives one) printed.
    scpi() { python3 scripts/scpi.py "$port" "$1"; }
    measure() {
        local what=$1 share shares=()
        for run in $(seq "$stretches"); do
            share=$(core_share "$seconds")
            echo "$what, stretch $run: $share % of one core over $seconds s" >&2
            shares+=("$share")
        done
        printf "%s\n" "${shares[@]}" | sort -n | awk "
            { v[NR] = \$1 }
            END { printf \"%.2f\", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }"
    }
    scpi "*IDN?" >/dev/null
    # The first seconds after start-up still cache fonts and settle the first paints.
    sleep 10
    idle=$(measure "idle")
    answer=$(scpi ":OUTP:DEV \"QM bench output\";:SOUR1:FUNC SIN;FREQ 1000;LEV -6;:SOUR2:FUNC SIN;FREQ 1000;LEV -6;:OUTP ON;:OUTP?;:SYST:ERR?")
    [ "$answer" = "1;0,\"No error\"" ] || { echo "the generator did not start: $answer" >&2; exit 1; }
    sleep 2
    playing=$(measure "playing")
    inputs=$(pactl list sink-inputs short | wc -l)
    echo "streams playing on the private server: $inputs" >&2
    # Idle once more with the output off, so a drift of the machine shows instead of counting.
    [ "$(scpi ":OUTP OFF;:OUTP?")" = "0" ] || { echo "the generator did not stop" >&2; exit 1; }
    sleep 2
    after=$(measure "idle again")
    awk -v a="$idle" -v b="$playing" -v c="$after" "BEGIN {
        printf \"idle:       median %5.2f %% of one core\n\", a
        printf \"playing:    median %5.2f %% of one core\n\", b
        printf \"idle again: median %5.2f %% of one core\n\", c
        printf \"playing a sine on both channels adds %.2f %% of one core over the mean idle (target: at most 0.5)\n\", b - (a + c) / 2 }"
' "$port" "$seconds" "$stretches"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
