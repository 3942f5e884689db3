#!/usr/bin/env bash
# Runs a private PulseAudio server in the foreground for tests and benchmarks, with everything in
# the folder given: its socket is DIR/pulse/native (clients: PULSE_SERVER=unix:DIR/pulse/native).
# No system or user configuration is read, it never exits when idle, and it works as root.
# Each further argument is a sink to create, as NAME=DESCRIPTION (a null sink at 44100 Hz, so
# nothing played or recorded at that rate is resampled, whose monitor is then a capture source
# "Monitor of DESCRIPTION"); the first one is the default sink. The server's
# process id is written to DIR/server.pid (tests stop it there to see a server that hangs).
# Usage: scripts/private-pulse.sh DIR [NAME=DESCRIPTION ...]
set -euo pipefail
dir="$1"
shift
mkdir -p "$dir/pulse" "$dir/state" "$dir/config"
modules=(-L "module-native-protocol-unix auth-anonymous=1 socket=$dir/pulse/native")
for sink in "$@"; do
    name="${sink%%=*}" description="${sink#*=}"
    modules+=(-L "module-null-sink sink_name=$name rate=44100 sink_properties='device.description=\"$description\"'")
done
echo $$ >"$dir/server.pid"
exec env -i PATH="$PATH" HOME="$dir" XDG_RUNTIME_DIR="$dir" PULSE_RUNTIME_PATH="$dir/pulse" \
    PULSE_STATE_PATH="$dir/state" XDG_CONFIG_HOME="$dir/config" \
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no --system=no \
    --log-target=stderr --log-level=error "${modules[@]}"
