# Sourced by the scripts that need a private sound server of their own (the bench scripts), as
# the tests have tests/support/PrivatePulse.h. Defines
#   start_private_pulse [NAME=DESCRIPTION ...]
# which runs scripts/private-pulse.sh with those sinks in the background, in a folder of its own
# (its complaints in server.log there), exports PULSE_SERVER so that this script and all it
# starts use it, and waits until it answers (up to 20 s); the script exits when it does not.
# When the script exits, the server and every process the caller added to the array pids end and
# the folder is removed.
pids=()
private_pulse_dir="$(mktemp -d)"
private_pulse_cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$private_pulse_dir"
}
trap private_pulse_cleanup EXIT

start_private_pulse() {
    local dir="$private_pulse_dir/server"
    bash "$(dirname "${BASH_SOURCE[0]}")/private-pulse.sh" "$dir" "$@" \
        2>"$private_pulse_dir/server.log" &
    pids+=($!)
    export PULSE_SERVER="unix:$dir/pulse/native"
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.2; done
    echo "the private sound server did not start" >&2
    exit 1
}
