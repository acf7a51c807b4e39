#!/usr/bin/env bash
# The form layer on a real desktop (X server, openbox, tint2), checked from
# outside as a person's window manager and taskbar see it:
#   shell_e2e.sh SHELL_APP WM_DELETE OUTPUT_DIR
# Needs DISPLAY (the e2e desktop's env file) and xprop, xwininfo, xdotool,
# wmctrl and ImageMagick's import. Leaves a screenshot of the window in
# OUTPUT_DIR.
set -euo pipefail
app=${1:?shell_app}
wm_delete=${2:?wm_delete}
out=${3:?output folder}
mkdir -p "$out"

source "$(dirname "$0")/../xsteps.bash"

# start NAME ARGS...: runs the program and sets pid, app_win, found_win and
# form_win from the line it prints once its window exists.
start() {
    local name=$1
    shift
    "$app" "$@" >"$out/$name.out" 2>"$out/$name.err" &
    pid=$!
    wait_for 20 "$name reports its windows" grep -q '^pid ' "$out/$name.out"
    read -r _ _ _ app_win _ found_win _ form_win <"$out/$name.out"
}

# expect_exit_zero: waits, with a deadline, for the program to end with 0.
expect_exit_zero() {
    wait_for 10 "the program ends" gone "$pid"
    local rc=0
    wait "$pid" || rc=$?
    ((rc == 0)) || fail "exit code $rc"
}

# --- A normal start --------------------------------------------------------
start normal
trap 'kill -9 $pid 2>/dev/null || true' EXIT
[[ $found_win == "$app_win" ]] || fail "FindWindowA found $found_win, not the application window $app_win"
wait_for 10 "the window is shown off the taskbar" shown_off_taskbar "$form_win"
unmapped "$app_win" || fail "the application window is still mapped"
has_icon "$form_win" "32 x 32" || fail "not the layout's icon"

# Centred on the screen, frame included: the frame's middle is the screen's
# to a pixel (the window is placed again once its frame is known).
read -r sx sy < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
# centred: sets cx cy cw ch (the client area) and dx dy (the frame's middle
# off the screen's); succeeds within a pixel.
centred() {
    read -r cx cy cw ch < <(xwininfo -id "$form_win" |
        awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
             /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
    read -r fl fr ft fb < <(xprop -id "$form_win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    dx=$(((cx - fl) + (cw + fl + fr) / 2 - sx / 2))
    dy=$(((cy - ft) + (ch + ft + fb) / 2 - sy / 2))
    ((dx * dx <= 1 && dy * dy <= 1))
}
# Waited for in a subshell, and checked once more here, so that a failure
# says by how much.
(wait_for 10 "the window is centred, frame included" centred) 2>/dev/null || true
centred || fail "not centred after 10 s: the frame's middle is off the screen's by $dx,$dy (frame extents $fl $fr $ft $fb)"
((cw == 300 && ch == 170)) || fail "client area ${cw}x$ch, not 300x170"

# Not resizable: the smallest and largest sizes are the same, and the window
# manager offers neither resizing nor maximising.
hints=$(xprop -id "$form_win" WM_NORMAL_HINTS)
grep -q 'minimum size: 300 by 170' <<<"$hints" && grep -q 'maximum size: 300 by 170' <<<"$hints" ||
    fail "resizable: $hints"
actions=$(xprop -id "$form_win" _NET_WM_ALLOWED_ACTIONS)
grep -qE '_NET_WM_ACTION_(RESIZE|MAXIMIZE)' <<<"$actions" && fail "resizable: $actions"
grep -q _NET_WM_ACTION_CLOSE <<<"$actions" || fail "no close box: $actions"

# No window of the program has a taskbar button.
for client in $(client_list); do
    owner=$(xprop -id "$client" _NET_WM_PID | awk '{print $3}')
    if [[ $owner == "$pid" ]] && ! skips_taskbar "$client"; then
        fail "window $client of the program is on the taskbar"
    fi
done

# What it looks like.
import -window root -crop "$((cw + fl + fr))x$((ch + ft + fb))+$((cx - fl))+$((cy - ft))" \
    "$out/shell-window.png"

# A close request to the (hidden) application window closes the main form,
# whose handler hides it.
"$wm_delete" "$app_win"
wait_for 10 "the close request hid the window" unmapped "$form_win"
in_client_list "$form_win" && fail "hidden window still in the client list"
kill -USR1 "$pid" # Show
wait_for 10 "the window is back, still off the taskbar" shown_off_taskbar "$form_win"

# Hidden behind Qt's back by another program: Show must map it again.
xdotool windowunmap "$form_win"
wait_for 10 "the window is withdrawn" unmapped "$form_win"
kill -USR1 "$pid"
wait_for 10 "the window is shown again after an outside hide" shown_off_taskbar "$form_win"

# The desktop session ends the program with SIGTERM: exit code 0.
kill -TERM "$pid"
expect_exit_zero

# --- Closing the main form for good ends the program ------------------------
start free --free-on-close
wait_for 10 "the window is shown" shown_off_taskbar "$form_win"
wmctrl -i -c "$(hex "$form_win")" # the close box
expect_exit_zero
trap - EXIT
echo "shell end-to-end checks passed"
