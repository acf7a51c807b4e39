# Launchers bring the keypad back. With the keypad hidden to the tray, a
# plain second start leaves it hidden; the menu entry's command (what a
# desktop's launcher runs) and its "Show Voxaline" action show it where it
# was, in front with the focus, and a typed digit dials; the entry opened with
# a tel: link shows it and dials the number. With no copy running the entry
# starts one, shown in front.
source "$(dirname "$0")/../lib.sh"
vox_start launcher
taskbar_watch "$vox_pid"
xdotool windowmove --sync "$keypad_win" 100 120
wait_for 5 "the window is moved" in_client_list "$keypad_win"
place=$(frame_origin "$keypad_win")
hide_keypad() {
    activate "$keypad_win"
    type_text h
    wait_for 5 "the Hide key hid the window" hidden_to_tray "$keypad_win"
}
shown_in_front() { # WHAT
    wait_for 5 "$1 showed the keypad" shown_off_taskbar "$keypad_win"
    wait_for 5 "the keypad is active after $1" is_active "$keypad_win"
    wait_for 2 "after $1 the keypad is back at $place" at_origin "$keypad_win" "$place"
}
hide_keypad

map_watch "$keypad_win"
vox_launch plain
vox_expect_exit_zero "$launched_pid"
! was_mapped || fail "a plain second start showed the keypad hidden to the tray"

for action in "" show; do
    what="the menu entry"
    [[ -z $action ]] || what="the menu entry's action $action"
    vox_menu_launch "launch-${action:-entry}" "$action"
    vox_expect_exit_zero "$launched_pid"
    shown_in_front "$what"
    rec_start "launch-${action:-entry}"
    type_text 5
    expect_dialled 5
    hide_keypad
done

rec_start link
vox_menu_launch link "" tel:56
vox_expect_exit_zero "$launched_pid"
shown_in_front "the entry with a tel: link"
expect_dialled 56
taskbar_watch_check
kill -TERM "$vox_pid"
vox_expect_exit_zero

vox_menu_launch fresh
vox_pid=$launched_pid
wait_for 20 "the entry started a copy with its keypad" program_window "$vox_pid" Voxaline
keypad_win=$(program_window "$vox_pid" Voxaline)
wait_for 10 "its keypad is shown off the taskbar" shown_off_taskbar "$keypad_win"
wait_for 5 "its keypad is active" is_active "$keypad_win"
kill -TERM "$vox_pid"
vox_expect_exit_zero
