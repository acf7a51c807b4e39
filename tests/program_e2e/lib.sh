# Shared steps of the end-to-end scenarios: the real program on the private
# test desktop (tests/e2e), driven with xdotool as a person would, watched
# with xprop/xwininfo, its sound recorded from the null sink's monitor and
# decoded by a DTMF receiver. Sourced by the scenario scripts, which set
#   VOX_PROGRAM   the program to run
#   VOX_DECODER   the DTMF decoder (raw u8 mono 11025 Hz in, digits out)
#   VOX_OUT       a folder for logs, recordings and screenshots
# and source the desktop's env file first.
set -euo pipefail
: "${VOX_PROGRAM:?}" "${VOX_DECODER:?}" "${VOX_OUT:?}"
mkdir -p "$VOX_OUT"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# wait_for SECONDS WHAT COMMAND...: polls until COMMAND succeeds.
wait_for() {
    local end=$((SECONDS + $1)) what=$2
    shift 2
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < end)) || fail "timed out waiting until $what"
        sleep 0.05
    done
}

hex() { printf '0x%x' "$1"; }
client_list() { xprop -root -notype _NET_CLIENT_LIST | sed 's/^[^#]*# //; s/,/ /g'; }
in_client_list() { client_list | tr ' ' '\n' | grep -qix "$(hex "$1")"; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
unmapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsUnMapped'; }
skips_taskbar() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; }
shown_off_taskbar() { viewable "$1" && in_client_list "$1" && skips_taskbar "$1"; }
gone() { ! kill -0 "$1" 2>/dev/null; }
active_window() { xprop -root -notype _NET_ACTIVE_WINDOW | awk '{print $NF}'; }
is_active() { [[ $(($(active_window))) == "$1" ]]; }

# geometry WINDOW: prints the client area's "x y width height" on the screen.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# The program's own top-level windows, found by their exact title (xdotool's
# search ignores case, and the program's inner windows are named after it).
window_title() { xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'; }
program_window() { # PID TITLE
    local w
    for w in $(xdotool search --pid "$1" 2>/dev/null); do
        [[ $(window_title "$w") == "$2" ]] || continue
        [[ $(xwininfo -id "$w" | awk '/Width:/{print $2}') -gt 1 ]] && { echo "$w"; return 0; }
    done
    return 1
}

# The tray icon: the program's small window that the tray has taken in.
tray_icon() { # PID
    local w
    for w in $(xdotool search --pid "$1" 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _KDE_NET_WM_WINDOW_TYPE_OVERRIDE || continue
        [[ -z $(xprop -id "$w" -notype WM_NAME 2>/dev/null | sed -n 's/^WM_NAME = "\(.*\)"$/\1/p') ]] || continue
        viewable "$w" || continue
        echo "$w"
        return 0
    done
    return 1
}
has_tray_icon() { tray_icon "$1" >/dev/null; }

# vox_start NAME [ARGS...]: starts the program and waits for its keypad window
# to be shown. Sets vox_pid, keypad_win, about_win (the About window exists
# from the start, unmapped) and tray_win.
vox_start() {
    local name=$1
    shift
    "$VOX_PROGRAM" "$@" >"$VOX_OUT/$name.out" 2>"$VOX_OUT/$name.err" &
    vox_pid=$!
    VOX_PIDS+=("$vox_pid")
    wait_for 20 "$name shows its keypad window" program_window "$vox_pid" Voxaline
    keypad_win=$(program_window "$vox_pid" Voxaline)
    wait_for 10 "the keypad window is shown off the taskbar" shown_off_taskbar "$keypad_win"
    about_win=$(program_window "$vox_pid" "About Voxaline" || true)
    wait_for 10 "the icon is in the tray" has_tray_icon "$vox_pid"
    tray_win=$(tray_icon "$vox_pid")
}

# Every program a scenario started ends with it.
VOX_PIDS=()
vox_cleanup() {
    local pid
    for pid in "${VOX_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    [[ -n ${rec_pid:-} ]] && kill "$rec_pid" 2>/dev/null || true
}
trap vox_cleanup EXIT

# vox_expect_exit_zero [PID]: waits for the program to end with exit code 0.
vox_expect_exit_zero() {
    local pid=${1:-$vox_pid} rc=0
    wait_for 10 "the program ends" gone "$pid"
    wait "$pid" || rc=$?
    ((rc == 0)) || fail "exit code $rc"
}

# Input as a person gives it: to the active window.
activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; wait_for 5 "window $1 is active" is_active "$1"; }
press() { xdotool key --clearmodifiers "$@"; }        # key names: 5, Tab, alt+c, Escape
type_text() { xdotool type --delay 30 -- "$1"; }      # characters as typed
click_at() { xdotool mousemove --sync "$1" "$2" click "${3:-1}"; } # X Y [BUTTON]
# click_in WINDOW X Y [BUTTON]: a click at a point of the window's client area.
click_in() {
    local x y
    read -r x y _ < <(geometry "$1")
    click_at $((x + $2)) $((y + $3)) "${4:-1}"
}
# The tray icon's centre, for clicks.
tray_centre() {
    local x y w h
    read -r x y w h < <(geometry "$tray_win")
    echo $((x + w / 2)) $((y + h / 2))
}

# Sound: record the null sink's monitor while a scenario plays, then decode.
rec_start() { # NAME
    rec_file="$VOX_OUT/$1.raw"
    parec -d vox.monitor --raw --format=u8 --rate=11025 --channels=1 --latency-msec=20 >"$rec_file" &
    rec_pid=$!
    # Samples flowing means the stream is connected: nothing played is missed.
    wait_for 10 "the recorder runs" test -s "$rec_file"
}
# rec_stop [SECONDS]: lets the last tone finish (default 1 s), stops, prints the digits.
rec_stop() {
    sleep "${1:-1}"
    kill "$rec_pid" 2>/dev/null || true
    wait "$rec_pid" 2>/dev/null || true
    rec_pid=
    "$VOX_DECODER" "$rec_file"
}
# expect_dialled EXPECTED [SECONDS]: stops the recording, compares the digits.
expect_dialled() {
    local got
    got=$(rec_stop "${2:-1}")
    [[ $got == "$1" ]] || fail "dialled '$got', expected '$1' (recording $rec_file)"
}
