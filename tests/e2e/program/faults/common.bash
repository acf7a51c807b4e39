# Steps the fault scenarios share, on top of lib.sh: an audio server or a
# whole desktop of their own to break, a probe of the window's answers to
# pings, and a witness that key presses still reach their handlers.
# Sourced by the scripts in this folder after lib.sh.

# The longest the keypad window may leave a ping unanswered, in ms.
: "${VOX_MAX_WAIT_MS:=600}"

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
wmping=${WMPING:-$here/../../../../build/tests/e2e/program/wmping}
session=${VOX_SESSION:-}
# The desktop script moved next to the program's own scripts.
[[ -x $session ]] || session=${VOX_SOURCE_DIR:-$here/../../../..}/scripts/desktop/session.sh
[[ -x $wmping ]] || fail "no ping probe at $wmping (set WMPING)"

FAULT_CLEANUPS=()
probe_count=0 dial_count=0
fault_cleanup() {
    local i
    vox_cleanup
    for ((i = ${#FAULT_CLEANUPS[@]} - 1; i >= 0; i--)); do eval "${FAULT_CLEANUPS[i]}" || true; done
}
trap fault_cleanup EXIT

# --- an audio server of the scenario's own ---------------------------------

# pulse_start: a server with the null sink "vox" on a private socket, which
# PULSE_SERVER then names for the program and the recorder. Sets pulse_pid.
pulse_dir=$VOX_OUT/pulse
pulse_start() {
    mkdir -p "$pulse_dir/runtime"
    chmod 700 "$pulse_dir/runtime"
    rm -f "$pulse_dir/pulse.sock"
    # No display and a bus no one serves, as the desktop script starts its
    # server: with neither, libdbus would start a bus through the display,
    # on which the desktop's own server already holds the name this one needs.
    XDG_RUNTIME_DIR=$pulse_dir/runtime \
        env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS="unix:path=$pulse_dir/no-bus" \
        pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disable-shm=yes \
        -L "module-native-protocol-unix socket=$pulse_dir/pulse.sock auth-anonymous=1" \
        -L "module-null-sink sink_name=vox format=u8 rate=11025 channels=1" \
        >>"$VOX_OUT/pulse.log" 2>&1 &
    pulse_pid=$!
    export PULSE_SERVER=unix:$pulse_dir/pulse.sock
    wait_for 10 "the audio server answers" pactl info
    sink_keep_up
}
pulse_signal() { kill "-$1" "$pulse_pid"; } # STOP, CONT
pulse_kill() { # ends the server at once and waits until it is gone
    kill -KILL "$pulse_pid" 2>/dev/null || true
    wait "$pulse_pid" 2>/dev/null || true
}
FAULT_CLEANUPS+=('[[ -n ${pulse_pid:-} ]] && { kill -CONT "$pulse_pid"; kill -9 "$pulse_pid"; } 2>/dev/null')
# sink_keep_up: a listener on the sink's monitor for as long as the server
# runs. With no one listening the null sink works in blocks of seconds, and a
# recorder that joins then finds the first sounds held back that long; a
# listener from the start keeps it working in small steps.
sink_keep_up() {
    parec -d vox.monitor --raw --latency-msec=20 >/dev/null 2>&1 &
    FAULT_CLEANUPS+=("kill $! 2>/dev/null")
    # The block the sink was in when the listener came.
    sleep 2.1
}
# The server's socket names an address that takes no connections yet.
pulse_address_only() {
    mkdir -p "$pulse_dir"
    rm -f "$pulse_dir/pulse.sock"
    export PULSE_SERVER=unix:$pulse_dir/pulse.sock
}

# --- a desktop of the scenario's own ---------------------------------------

# desk_start: a private X server, window manager, tray and audio server;
# their variables are exported. The shared desktop is left alone.
desk_dir=$VOX_OUT/desk
# VOX_SESSION_TRAY chooses its tray (tint2 unless set).
desk_start() {
    "$session" stop "$desk_dir" >/dev/null 2>&1 || true
    "$session" start "$desk_dir" || fail "the private desktop did not start"
    FAULT_CLEANUPS+=('"$session" stop "$desk_dir"')
    # shellcheck disable=SC1091
    source "$desk_dir/env"
    sink_keep_up
}
# desk_pid NAME: the pid of the desktop's own openbox, tint2, Xvfb or pulseaudio.
desk_pid() {
    local pid
    while read -r pid; do
        [[ $(cat "/proc/$pid/comm" 2>/dev/null) == "$1" ]] && { echo "$pid"; return 0; }
    done <"$desk_dir/pids"
    return 1
}
# ended PID: the process is gone or a zombie (the desktop's programs are
# not this shell's children, and nothing may be reaping them).
ended() { [[ ! -e /proc/$1 ]] || [[ $(awk '{print $3}' "/proc/$1/stat" 2>/dev/null) == Z ]]; }
# desk_kill NAME [SIGNAL]: ends one program of the desktop and waits for it.
desk_kill() {
    local pid
    pid=$(desk_pid "$1") || fail "no $1 in the private desktop"
    kill "-${2:-TERM}" "$pid"
    wait_for 10 "$1 ends" ended "$pid"
    sed -i "/^$pid\$/d" "$desk_dir/pids"
}
# desk_launch NAME: starts openbox, tint2, xfce4-panel or plasmashell as the desktop
# script does and puts it on the desktop's list, so that the final stop ends it.
desk_launch() {
    case $1 in
    openbox) openbox --sm-disable >>"$desk_dir/logs/openbox.log" 2>&1 & ;;
    tint2) tint2 -c "$HOME/.config/tint2/tint2rc" >>"$desk_dir/logs/tint2.log" 2>&1 & ;;
    xfce4-panel)
        NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory GIO_USE_VFS=local \
            xfce4-panel --sm-client-disable >>"$desk_dir/logs/xfce4-panel.log" 2>&1 &
        ;;
    plasmashell) plasmashell --no-respawn >>"$desk_dir/logs/plasmashell.log" 2>&1 & ;;
    *) fail "cannot start $1" ;;
    esac
    echo $! >>"$desk_dir/pids"
    disown $!
}
# managed WINDOW: shown, and listed by the window manager.
managed() { viewable "$1" && client_list | tr ' ' '\n' | grep -qix "$(printf '0x%x' "$1")"; }
wm_ready() { "$XWAIT" wm 10; }
tray_ready() { "$XWAIT" tray 10; }
# docked PID: the program's icon window sits inside the tray, not on the
# root window where the X server leaves it when the tray goes.
docked() {
    local icon parent
    icon=$(tray_icon "$1") || return 1
    parent=$(xwininfo -children -id "$icon" | awk '/Parent window id:/{print $4}')
    [[ -n $parent && $((parent)) != $(($(xwininfo -root | awk '/Window id:/{print $4}'))) ]]
}

# --- answers to pings --------------------------------------------------------

# probe_start: pings the keypad window until probe_stop.
probe_start() {
    probe_out=$VOX_OUT/probe.$((++probe_count)).txt
    "$wmping" "$keypad_win" >"$probe_out" 2>&1 &
    probe_pid=$!
    FAULT_CLEANUPS+=("kill $probe_pid 2>/dev/null")
}
# probe_stop WHAT: the longest wait since probe_start stays within the bound.
probe_stop() {
    local longest
    kill -TERM "$probe_pid" 2>/dev/null || true
    wait "$probe_pid" || fail "the ping probe failed: $(cat "$probe_out")"
    longest=$(awk '{print $6}' "$probe_out")
    echo "$1: $(cat "$probe_out")"
    [[ -n $longest ]] || fail "the ping probe printed nothing"
    ((longest <= VOX_MAX_WAIT_MS)) || fail "$1: the window left a ping unanswered for $longest ms"
}

# --- key presses reach their handlers ---------------------------------------

about_open() { viewable "$about_win"; }
about_closed() { ! viewable "$about_win"; }
# Keys are pressed a little slower than tones play: a press made while a
# tone plays waits for it, so presses typed faster queue up and a ping behind
# them waits for them all; the probe is to measure the faults, not a queue.
press_pause_ms=200

# presses_handled KEYS...: presses the keys, then "a": the About key's handler
# runs only after every earlier press was handled, in order, and it opens
# the About window; Alt+C closes it again.
presses_handled() {
    activate "$keypad_win"
    local key
    for key in "$@" a; do
        press "$key"
        sleep "0.$(printf %03d "$press_pause_ms")"
    done
    wait_for 15 "the About key opens the About window after '$*'" about_open
    activate "$about_win"
    press alt+c
    wait_for 5 "the About window closes" about_closed
    activate "$keypad_win"
}

# dials KEYS: the keys pressed now are heard and decode as themselves.
dials() {
    rec_start "dial.$((++dial_count))"
    activate "$keypad_win"
    xdotool type --delay "$press_pause_ms" -- "$1"
    expect_dialled "$1" 2
}
