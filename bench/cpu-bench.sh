#!/usr/bin/env bash
# What each part of the bench costs in one run of the program, as a user meets it: a private
# PulseAudio server plays a 1 kHz sine at half scale into a null sink whose monitor is the input;
# the program runs under a private 1920x1080 X server with a window manager, remote control on,
# and a script opens its windows at their default size and place through the remote interface
# (:DISPlay:WINDow:OPEN), as a user's rig script would. Each round goes through the stages
#   scope        the capture running, every instrument window closed
#   measurements + the measurements window
#   spectrum     + the spectrum window at its defaults (16384 points, both channels), no waterfall
#   waterfall    + its waterfall (Alt+W in the window, as a user turns it on)
#   generator    + the generator window, a 1 kHz sine on both channels playing into a second sink
#   whole        the capture, the measurements, spectrum (with waterfall) and generator windows,
#                the generator playing
#   stopped      the same windows, capture stopped and the generator off
# and measures each, after a settling time, as the program's CPU time (user + system, from
# /proc/PID/stat) over the wall time, in % of one core, and its threads' wake-ups (context
# switches) per second. The rounds interleave the stages, so a change in the machine's load falls
# on all of them alike; the table gives each stage's median over the rounds, what it adds to the
# stage it builds on, and the target. The figures depend on the machine and on what else runs:
# the load average is printed before and after; compare runs made on an idle machine.
# Usage: bench/cpu-bench.sh [seconds per stage, default 10] [rounds, default 3]
#                           [settling seconds, default 4]
# QM_EXECUTABLE chooses the program (default build/qm7104); QM_BENCH_STAGES a list of the stages
# to run (default all, in the order above). Not part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-10}"
rounds="${2:-3}"
settle="${3:-4}"
stages="${QM_BENCH_STAGES:-scope measurements spectrum waterfall generator whole stopped}"
source scripts/private-x.sh
source scripts/private-pulse-start.sh

start_private_pulse qm_tone="QM bench tone" qm_out="QM bench output"
pactl set-default-source qm_tone.monitor
# The player asks for short blocks, as a sound card's sink runs; a null sink left alone renders
# two seconds at a time.
sox -n -r 44100 -c 2 -b 16 -e signed-integer -t raw - synth 7200 sine 1000 vol 0.5 2>/dev/null |
    pacat --raw --rate=44100 --channels=2 --format=s16le --latency-msec=20 --device=qm_tone \
        2>/dev/null &
pids+=($!)
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

echo "program: $exe ($(git log -1 --format='%h %s' 2>/dev/null | cut -c1-70))"
echo "$rounds rounds of $seconds s per stage after $settle s to settle; load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
results="$private_pulse_dir/results"
qm_args=(--remote="$port")
qm_window_manager=1
run_on_private_x 1920x1080x24 '
    port=$1 seconds=$2 rounds=$3 settle=$4 results=$5 stages=$6
    # Sends LINE (ending in a query, so that it has run when this returns); fails on any error.
    scpi() {
        local answer
        answer=$(python3 scripts/scpi.py "$port" "$1;:SYST:ERR?")
        case "$answer" in
        *"0,\"No error\"") ;;
        *) echo "the instrument did not take \"$1\": $answer" >&2; exit 1 ;;
        esac
    }
    # CPU ticks of the program and the context switches of all its threads.
    ticks() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
    switches() { cat /proc/$pid/task/*/status 2>/dev/null | awk "/ctxt_switches/ { n += \$2 } END { print n }"; }
    # Measures the stage now set up and appends "STAGE SHARE WAKEUPS" to the results.
    measure() {
        local t0 t1 w0 w1 s0 s1
        sleep "$settle"
        t0=$(ticks) w0=$(switches) s0=$(date +%s.%N)
        sleep "$seconds"
        t1=$(ticks) w1=$(switches) s1=$(date +%s.%N)
        awk -v stage="$1" -v t="$((t1 - t0))" -v w="$((w1 - w0))" -v hz="$(getconf CLK_TCK)" \
            -v a="$s0" -v b="$s1" "BEGIN { printf \"%s %.2f %.0f\n\", stage, 100 * t / hz / (b - a), w / (b - a) }" |
            tee -a "$results" | awk -v r="$round" "{ printf \"round %d  %-12s %5.2f %% of one core, %4d wake-ups/s\n\", r, \$1, \$2, \$3 }" >&2
    }
    # The waterfall is a check box of the spectrum window (Alt+W); the preference outlives the
    # window, so the script keeps track of it.
    waterfall=0
    set_waterfall() {
        [ "$waterfall" = "$1" ] && return
        local win
        win=$(find_window "QM-7104 — Spectrum analyzer")
        xdotool windowactivate --sync "$win" key --clearmodifiers alt+w
        waterfall=$1
        sleep 0.3
        # The pointer stays out of the windows, as between a user'"'"'s clicks.
        xdotool mousemove 1910 1070
    }
    # Brings the program to a stage: which windows are open (MEAS SPEC GEN, 0 or 1), the
    # waterfall, the generator playing, the capture running; only what differs is changed.
    now=(0 0 0 0 0 0)
    setup() {
        local want=("$@") names=(MEAS SPEC GEN) line="" i
        for i in 0 1 2; do
            [ "${now[i]}" = "${want[i]}" ] && continue
            [ "${want[i]}" = 1 ] && line+=";:DISP:WIND:OPEN ${names[i]}" || line+=";:DISP:WIND:CLOS ${names[i]}"
        done
        [ "${now[4]}" = "${want[4]}" ] || { [ "${want[4]}" = 1 ] && line+=";:OUTP ON" || line+=";:OUTP OFF"; }
        [ "${now[5]}" = "${want[5]}" ] || { [ "${want[5]}" = 1 ] && line+=";:RUN" || line+=";:STOP"; }
        [ -z "$line" ] || scpi "${line:1}"
        [ "${want[1]}" = 0 ] || set_waterfall "${want[3]}"
        now=("$@")
    }
    scpi "*IDN?"
    scpi ":OUTP:DEV \"QM bench output\";:SOUR1:FUNC SIN;FREQ 1000;LEV -6;:SOUR2:FUNC SIN;FREQ 1000;LEV -6"
    # The first seconds after start-up still cache fonts and settle the first paints.
    sleep 5
    for round in $(seq "$rounds"); do
        for stage in $stages; do
            case $stage in
            #                    MEAS SPEC GEN waterfall playing running
            scope)        setup 0 0 0 0 0 1 ;;
            measurements) setup 1 0 0 0 0 1 ;;
            spectrum)     setup 0 1 0 0 0 1 ;;
            waterfall)    setup 0 1 0 1 0 1 ;;
            generator)    setup 0 0 1 0 1 1 ;;
            whole)        setup 1 1 1 1 1 1 ;;
            stopped)      setup 1 1 1 1 0 0 ;;
            *) echo "no stage \"$stage\"" >&2; exit 1 ;;
            esac
            measure "$stage"
        done
    done
' "$port" "$seconds" "$rounds" "$settle" "$results" "$stages"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

# stage, the stage it adds to, the target (of the total when it adds to nothing).
awk '
    NR == FNR { v[$1] = v[$1] " " $2; w[$1] = w[$1] " " $3; next }
    { order[++n] = $1; base[$1] = $2; target[$1] = $3; label[$1] = $4
      for (i = 5; i <= NF; ++i) label[$1] = label[$1] " " $i }
    function median(list,   a, k, i, j, t) {
        k = split(list, a, " ")
        for (i = 2; i <= k; ++i) for (j = i; j > 1 && a[j - 1] + 0 > a[j] + 0; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
        return k % 2 ? a[(k + 1) / 2] : (a[k / 2] + a[k / 2 + 1]) / 2
    }
    END {
        printf "\n%-13s %-52s %7s %7s %8s %9s   %s\n", "stage", "what runs", "total", "added", "target", "wakeups/s", "rounds"
        for (i = 1; i <= n; ++i) {
            s = order[i]
            if (!(s in v)) continue
            m[s] = median(v[s])
            added = base[s] == "-" || !(base[s] in v) ? "" : sprintf("%+.2f", m[s] - m[base[s]])
            goal = target[s] == "-" ? "" : (base[s] == "-" ? "<= " : "<= +") target[s]
            printf "%-13s %-52s %7.2f %7s %8s %9d  %s\n", s, label[s], m[s], added, goal, median(w[s]), v[s]
        }
        print "(% of one core: medians over the rounds; added: over the stage named in \"what runs\")"
    }' "$results" - <<'TABLE'
scope - 1.6 the capture, every window closed
measurements scope 0.3 scope + measurements
spectrum scope - scope + spectrum (16384 points)
waterfall scope 1.5 scope + spectrum + its waterfall
generator scope 0.5 scope + generator playing
whole - 3.9 scope + all of them
stopped - 0.3 all windows open, capture and generator stopped
TABLE
