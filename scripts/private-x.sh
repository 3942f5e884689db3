# Sourced by every script that runs the instrument on an X server (the screenshot, CPU and bench
# scripts): the instrument on a private X server. Sets exe (QM_EXECUTABLE, or build/qm7104, built
# when missing) and defines
#   run_on_private_x SCREEN SNIPPET [ARGS...]
# which starts the program on an X server of its own (SCREEN as xvfb-run takes it, e.g.
# 1024x768x24), waits for the face, moves it to 0, 0 and runs SNIPPET in bash with $pid (the
# program), $face (its window), the arguments as $1... and the helpers find_window TITLE and
# shoot WINDOW FILE. The program is ended when the snippet ends. Two variables, when set before
# the call, change how it starts: qm_config, a settings folder (XDG_CONFIG_HOME) the caller made
# and keeps (otherwise an empty one, removed afterwards), and qm_args, an array of the program's
# arguments (such as --remote=PORT).
cd "$(dirname "${BASH_SOURCE[0]}")/.."
exe="${QM_EXECUTABLE:-build/qm7104}"
bash scripts/install-deps.sh imagemagick
[ -x "$exe" ] || bash scripts/build.sh

# The id of the window whose whole title matches TITLE (an extended regular expression), waiting up to thirty seconds for it (a loaded
# machine may take a while).
find_window() {
    local win=""
    for _ in $(seq 300); do
        win=$(xdotool search --name "^$1\$" 2>/dev/null | head -1 || true)
        [ -n "$win" ] && { echo "$win"; return; }
        sleep 0.1
    done
    echo "the window \"$1\" did not appear" >&2
    exit 1
}

# Saves what the window shows, as on the screen, into FILE.
shoot() {
    eval "$(xdotool getwindowgeometry --shell "$1")"
    import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$2"
}

run_on_private_x() {
    local screen=$1 snippet=$2 config="${qm_config:-}" args="" status=0
    shift 2
    [ -n "$config" ] || config="$(mktemp -d)"
    [ -z "${qm_args+set}" ] || args=$(printf '%q ' "${qm_args[@]}")
    XDG_CONFIG_HOME="$config" xvfb-run -a -s "-screen 0 $screen -noreset" bash -c "
        set -euo pipefail
        $(declare -f find_window shoot)
        exe=\$0
        \"\$exe\" $args & pid=\$!
        trap 'kill \$pid 2>/dev/null || true; wait \$pid 2>/dev/null || true' EXIT
        face=\$(find_window 'QM-7104( [(]remote control on .*[)])?')
        xdotool windowmove \"\$face\" 0 0
        sleep 0.5
        $snippet
    " "$exe" "$@" || status=$?
    [ -n "${qm_config:-}" ] || rm -rf "$config"
    return "$status"
}
