# Sourced by the scripts that need a private sound server of their own (the bench scripts), as
# the tests have tests/support/PrivatePulse.h. Defines
#   start_private_pulse DIR [NAME=DESCRIPTION ...]
# which runs scripts/private-pulse.sh DIR with those sinks in the background (its complaints in
# DIR.log), exports PULSE_SERVER so that this script and all it starts use it, and waits until
# it answers (up to 20 s); the script exits when it does not. The server's process id is added to
# the array pids, which the caller's clean-up ends.
start_private_pulse() {
    local dir=$1
    shift
    bash "$(dirname "${BASH_SOURCE[0]}")/private-pulse.sh" "$dir" "$@" 2>"$dir.log" &
    pids+=($!)
    export PULSE_SERVER="unix:$dir/pulse/native"
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && return 0; sleep 0.2; done
    echo "the private sound server did not start" >&2
    exit 1
}
