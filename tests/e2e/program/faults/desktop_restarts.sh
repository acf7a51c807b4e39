# The window manager and then the tray restart under the running program:
# it keeps running, its windows stay usable, and its icon returns to the
# tray and works there.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"

desk_start
vox_start restarts
probe_start

desk_kill openbox
desk_launch openbox
wm_ready || fail "the window manager did not come back"
wait_for 10 "the keypad window is managed again" managed "$keypad_win"
presses_handled 1 2
dials "369"

desk_kill tint2
desk_launch tint2
tray_ready || fail "the tray did not come back"
wait_for 10 "the icon is back in the tray" docked "$vox_pid"
tray_win=$(tray_icon "$vox_pid") # where tray_centre clicks
probe_stop "while the window manager and the tray restarted"

# The icon in the new tray still shows the hidden window.
activate "$keypad_win"
press h
wait_for 5 "the Hide key hides the window" unmapped "$keypad_win"
read -r x y < <(tray_centre)
xdotool mousemove --sync "$x" "$y" click --repeat 2 --delay 80 1
wait_for 5 "a double-click on the icon shows the window" viewable "$keypad_win"
dials "0#"
kill -TERM "$vox_pid"
vox_expect_exit_zero
