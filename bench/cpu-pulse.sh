#!/usr/bin/env bash
# CPU cost of capturing from a sound server at the defaults: starts a private PulseAudio server
# with a null sink, plays a 1 kHz sine at half scale into it, makes the sink's monitor the default
# input, runs the instrument under a private X server with fresh settings, presses Start like a
# user and reports the program's share of one core over three stretches, with their median and
# spread. Usage: bench/cpu-pulse.sh [seconds per stretch, default 20]. The target is a median of
# 2 % or less. Not part of the tests: other work on the machine changes the figures, so look at
# the load average printed first.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
exe="${QM_EXECUTABLE:-build/qm7104}"
bash scripts/install-deps.sh imagemagick
[ -x "$exe" ] || bash scripts/build.sh

work="$(mktemp -d)"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

bash scripts/private-pulse.sh "$work/server" qm_bench="QM bench tone" 2>"$work/server.log" &
pids+=($!)
export PULSE_SERVER="unix:$work/server/pulse/native"
for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.2; done
pactl info >/dev/null || { echo "the private sound server did not start" >&2; exit 1; }
pactl set-default-source qm_bench.monitor
# The player asks for short blocks, as a sound card's sink runs; a null sink left alone renders
# two seconds at a time.
sox -n -r 44100 -c 2 -b 16 -e signed-integer -t raw - synth 3600 sine 1000 vol 0.5 2>/dev/null |
    pacat --raw --rate=44100 --channels=2 --format=s16le --latency-msec=20 --device=qm_bench 2>/dev/null &
pids+=($!)
sleep 1

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
XDG_CONFIG_HOME="$work/config" xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    exe=$1 seconds=$2
    "$exe" & pid=$!
    trap "kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true" EXIT
    win=""
    for _ in $(seq 100); do
        win=$(xdotool search --name "^QM-7104$" 2>/dev/null | head -1 || true)
        [ -n "$win" ] && break
        sleep 0.1
    done
    [ -n "$win" ] || { echo "the window did not appear" >&2; exit 1; }
    xdotool windowmove "$win" 0 0
    sleep 0.5
    # Start: the centre of its click area (345, 840, 735, 375 twips; 15 twips to a pixel).
    xdotool mousemove --window "$win" 47 68 click 1
    sleep 1
    xdotool mousemove 1000 750
    # The capture lamp Text28 is red while capturing.
    lamp=$(import -window root -crop 1x1+79+69 -depth 8 txt:- | grep -o "#[0-9A-F]\{6\}" | head -1)
    red=$((16#${lamp:1:2})) blue=$((16#${lamp:5:2}))
    if [ "$red" -lt 192 ] || [ "$blue" -gt 128 ]; then
        echo "the capture did not start (lamp Text28 reads $lamp, not red)" >&2
        exit 1
    fi
    ticks() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
    hz=$(getconf CLK_TCK)
    shares=()
    for run in 1 2 3; do
        t0=$(ticks); s0=$(date +%s.%N)
        sleep "$seconds"
        t1=$(ticks); s1=$(date +%s.%N)
        share=$(awk -v t="$((t1 - t0))" -v hz="$hz" -v a="$s0" -v b="$s1" \
            "BEGIN { printf \"%.2f\", 100 * t / hz / (b - a) }")
        echo "stretch $run: $share % of one core over ${seconds} s"
        shares+=("$share")
    done
    printf "%s\n" "${shares[@]}" | sort -n | awk "
        { v[NR] = \$1 }
        END { printf \"median %.2f %% of one core, spread %.2f (%.2f to %.2f)\n\", v[2], v[3] - v[1], v[1], v[3] }"
' _ "$exe" "$seconds"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
