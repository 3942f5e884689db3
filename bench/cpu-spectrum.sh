#!/usr/bin/env bash
# What the spectrum analyzer adds to the program's CPU time. The instrument runs three times under
# a private X server on the built-in test signal, each time started like a user (Start pressed)
# and measured over the same stretch: (a) the scope alone, (b) with the spectrum window open at
# its defaults (16384 points, both channels, a new spectrum 21.5 times a second), (c) the same
# with its waterfall shown. qm7104.conf opens the window at start-up. The three run in turn for a
# number of rounds, so a change in the machine's load falls on all three alike; prints each
# round, then the median of each as a percentage of one core and the differences.
# Usage: bench/cpu-spectrum.sh [seconds per run] [rounds]. Targets: (b) - (a) at most 1.5 %,
# (c) - (b) at most 1 %. Not in CI: the figures depend on the machine and its load.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
rounds="${2:-3}"
source scripts/private-x.sh

# Runs the program with the given qm7104.conf lines and prints its share of one core.
run() {
    qm_conf=("$@")
    run_on_private_x 1600x1000x24 '
        press_start
        sleep 1.5
        core_share "$1"
    ' "$seconds"
}

window="spectrum.geometry = 800,0,1100,700"
as=() bs=() cs=()
for round in $(seq "$rounds"); do
    a=$(run "spectrum.open = 0")
    b=$(run "spectrum.open = 1" "$window" "spectrum.waterfall = 0")
    c=$(run "spectrum.open = 1" "$window" "spectrum.waterfall = 1")
    echo "round $round: $a  $b  $c"
    as+=("$a") bs+=("$b") cs+=("$c")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
a=$(median "${as[@]}") b=$(median "${bs[@]}") c=$(median "${cs[@]}")
awk -v a="$a" -v b="$b" -v c="$c" -v n="$rounds" 'BEGIN {
    printf "medians of %d rounds:\n", n
    printf "scope alone:              %5.2f %% of one core\n", a
    printf "with the spectrum window: %5.2f %% (+%.2f)\n", b, b - a
    printf "with its waterfall too:   %5.2f %% (+%.2f)\n", c, c - b
}'
