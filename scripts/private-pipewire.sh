#!/usr/bin/env bash
# Runs a private PipeWire for tests, as private-pulse.sh runs PulseAudio: PipeWire, WirePlumber
# and the PulseAudio protocol server pipewire-pulse, with a session bus of their own, everything
# in the folder given. Clients connect as to PulseAudio: PULSE_SERVER=unix:DIR/pulse/native.
# Each further argument is a sink to create, as NAME=DESCRIPTION (a null sink whose monitor is
# then a capture source "Monitor of DESCRIPTION"); the first one is the default sink.
# The process id of pipewire-pulse, which clients talk to, is written to DIR/server.pid.
# Stays in the foreground until killed or until one of its servers ends; the servers die with it
# (parent-death signal), however it ends. Works as root and without a user session.
# Usage: scripts/private-pipewire.sh DIR [NAME=DESCRIPTION ...]
set -euo pipefail
mkdir -p "$1"
dir="$(cd "$1" && pwd)"
shift
mkdir -p "$dir/pulse" "$dir/state" "$dir/config"

if [ -z "${QM_PRIVATE_PIPEWIRE_INNER:-}" ]; then
    exec env -i PATH="$PATH" HOME="$dir" XDG_RUNTIME_DIR="$dir" PULSE_RUNTIME_PATH="$dir/pulse" \
        XDG_STATE_HOME="$dir/state" XDG_CONFIG_HOME="$dir/config" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus" PIPEWIRE_LOG_SYSTEMD=false \
        QM_PRIVATE_PIPEWIRE_INNER=1 bash "$0" "$dir" "$@"
fi

# Each server gets SIGKILL when this shell dies, so none outlives a killed test.
run() { setpriv --pdeathsig KILL "$@" & }
wait_for_socket() {
    for _ in $(seq 100); do
        [ -S "$1" ] && return 0
        sleep 0.05
    done
    echo "private-pipewire: $1 did not appear" >&2
    exit 1
}

# Sockets left by a server killed before in this folder would look ready at once.
rm -f "$dir/bus" "$dir/pipewire-0" "$dir/pipewire-0.lock" "$dir/pipewire-0-manager" \
    "$dir/pipewire-0-manager.lock" "$dir/pulse/native"
run dbus-daemon --session --nofork --nopidfile --address="$DBUS_SESSION_BUS_ADDRESS" 2>/dev/null
wait_for_socket "$dir/bus"
run pipewire
wait_for_socket "$dir/pipewire-0"
run wireplumber
run pipewire-pulse
echo $! >"$dir/server.pid"
wait_for_socket "$dir/pulse/native"

export PULSE_SERVER="unix:$dir/pulse/native"
first=""
for sink in "$@"; do
    name="${sink%%=*}" description="${sink#*=}"
    pactl load-module module-null-sink sink_name="$name" \
        "sink_properties='device.description=\"$description\"'" >/dev/null
    [ -n "$first" ] || first="$name"
done
# WirePlumber keeps the default; it may not have seen the new sink yet.
if [ -n "$first" ]; then
    for _ in $(seq 100); do
        pactl set-default-sink "$first" 2>/dev/null &&
            [ "$(pactl get-default-sink 2>/dev/null)" = "$first" ] && break
        sleep 0.05
    done
fi

# Up for good: ends when any of the servers does (and takes the others along).
wait -n
