# Every way of closing the keypad window only hides it to the tray: the close
# request, a click on the close box, Alt+F4, the Hide key typed, clicked, and
# pressed with Space as it keeps the focus after the click; so does
# minimising it. Each time the tray icon stays, the window leaves the
# window manager's list, a digit typed meanwhile dials nothing, and a
# double-click on the tray icon brings it back where it was. No window of the
# program is ever on the taskbar.
source "$(dirname "$0")/../lib.sh"
vox_start hide
taskbar_watch "$vox_pid"
xdotool windowmove --sync "$keypad_win" 100 120
wait_for 5 "the window is moved" in_client_list "$keypad_win"
place=$(frame_origin "$keypad_win")
rec_start hide

close_request() { wmctrl -i -c "$(hex "$keypad_win")"; }
close_box() { click_close_box "$keypad_win"; }
alt_f4() { press alt+F4; }
hide_typed() { type_text h; }
hide_clicked() { click_key "$keypad_win" Hide; }
hide_focused() { press space; }
minimise() { xdotool windowminimize "$keypad_win"; }
for command in close_request close_box alt_f4 hide_typed hide_clicked hide_focused minimise; do
    activate "$keypad_win"
    $command
    wait_for 5 "$command hid the window" unmapped "$keypad_win"
    [[ $command == minimise ]] || wait_for 5 "$command took the window off the list" \
        hidden_to_tray "$keypad_win"
    viewable "$tray_win" || fail "the tray icon went with $command"
    type_text 7
    tray_double_click
    wait_for 5 "the tray icon brought the window back after $command" shown_off_taskbar "$keypad_win"
    wait_for 5 "the window is active" is_active "$keypad_win"
    # The window manager frames it anew as it maps: read its place once that
    # has settled.
    wait_for 2 "after $command the window is back at $place" at_origin "$keypad_win" "$place"
done
type_text 8
expect_dialled 8
taskbar_watch_check
kill -TERM "$vox_pid"
vox_expect_exit_zero
