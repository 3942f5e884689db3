# Sourced by every script that runs the instrument on an X server (the screenshot, CPU and bench
# scripts): the instrument on a private X server. Sets exe (QM_EXECUTABLE, or build/qm7104, built
# when missing) and defines
#   run_on_private_x SCREEN SNIPPET [ARGS...]
# which starts the program on an X server of its own (SCREEN as xvfb-run takes it, e.g.
# 1024x768x24), waits for the face, moves it to 0, 0 and runs SNIPPET in bash with $pid (the
# program), $face (its window), the arguments as $1... and the helpers find_window TITLE and
# shoot WINDOW FILE, press_start and core_share SECONDS. The program is ended when the snippet
# ends. Its settings folder is a new one, removed afterwards; two arrays, when set before the
# call, change how it starts: qm_conf, the lines of its qm7104.conf (otherwise none), and
# qm_args, the program's arguments (such as --remote=PORT); qm_window_manager=1 runs openbox on
# that server first, so that windows are framed and placed as on a desktop.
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

# Presses Start on the face as a user does and checks that the capture runs; the pointer is then
# left in the screen's far corner. Start is the centre of its click area (345, 840, 735, 375
# twips; 15 twips to a pixel); the capture lamp Text28 (1110, 945 twips, 150 x 195) is red while
# capturing. The painted lamp is shaded: it counts as red when red dominates and blue is low.
press_start() {
    local lamp red blue
    xdotool mousemove --window "$face" 47 68 click 1
    sleep 1
    eval "$(xdotool getdisplaygeometry --shell)"
    xdotool mousemove $((WIDTH - 10)) $((HEIGHT - 10))
    lamp=$(import -window root -crop 1x1+79+69 -depth 8 txt:- | grep -o "#[0-9A-F]\{6\}" | head -1)
    red=$((16#${lamp:1:2})) blue=$((16#${lamp:5:2}))
    if [ "$red" -lt 192 ] || [ "$blue" -gt 128 ]; then
        echo "the capture did not start (lamp Text28 reads $lamp, not red)" >&2
        exit 1
    fi
}

# The program's share of one core over the next SECONDS, in percent with two decimals.
core_share() {
    local t0 t1 s0 s1
    t0=$(awk '{ print $14 + $15 }' "/proc/$pid/stat") s0=$(date +%s.%N)
    sleep "$1"
    t1=$(awk '{ print $14 + $15 }' "/proc/$pid/stat") s1=$(date +%s.%N)
    awk -v t="$((t1 - t0))" -v hz="$(getconf CLK_TCK)" -v a="$s0" -v b="$s1" \
        'BEGIN { printf "%.2f", 100 * t / hz / (b - a) }'
}

run_on_private_x() {
    local screen=$1 snippet=$2 config args="" wm=":" status=0
    shift 2
    config="$(mktemp -d)"
    if [ -n "${qm_conf+set}" ]; then
        mkdir -p "$config/qm7104"
        printf '%s\n' "${qm_conf[@]}" >"$config/qm7104/qm7104.conf"
    fi
    [ -z "${qm_args+set}" ] || args=$(printf '%q ' "${qm_args[@]}")
    # Running once it has claimed the screen.
    [ -z "${qm_window_manager:-}" ] || wm='openbox --sm-disable >/dev/null 2>&1 &
        wm=$!
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
            sleep 0.1
        done'
    XDG_CONFIG_HOME="$config" xvfb-run -a -s "-screen 0 $screen -noreset" bash -c "
        set -euo pipefail
        $(declare -f find_window shoot press_start core_share)
        exe=\$0 wm=
        $wm
        \"\$exe\" $args & pid=\$!
        trap 'kill \$pid \$wm 2>/dev/null || true; wait \$pid \$wm 2>/dev/null || true' EXIT
        face=\$(find_window 'QM-7104( [(]remote control on .*[)])?')
        xdotool windowmove \"\$face\" 0 0
        sleep 0.5
        $snippet
    " "$exe" "$@" || status=$?
    rm -rf "$config"
    return "$status"
}
