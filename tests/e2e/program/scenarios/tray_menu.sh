# The tray icon's menu: a right click opens it with its left edge at the
# pointer (or, where the screen ends on the right, moved left just enough to
# fit, as the tray sits at that edge) and its top there too, or above the
# pointer where the screen (the part the panel leaves) ends below. A single
# left click on the icon does nothing. "&Show Voxaline" brings the hidden
# window back where it was, whether clicked, chosen by its mnemonic or
# clicked with the right button; Escape closes the menu and does nothing
# else, and a right click at once after it opens the menu again.
source "$(dirname "$0")/../lib.sh"
vox_start menu
xdotool windowmove --sync "$keypad_win" 300 80
wait_for 5 "the window is moved" in_client_list "$keypad_win"
place=$(frame_origin "$keypad_win")
activate "$keypad_win"
type_text h
wait_for 5 "the Hide key hid the window" hidden_to_tray "$keypad_win"

tray_click
tray_menu_open # handled after the click
hidden_to_tray "$keypad_win" || fail "a single click on the tray icon showed the window"
read -r px py < <(xdotool getmouselocation | awk -F'[: ]' '{print $2, $4}')
read -r mx my mw mh < <(geometry "$menu_win")
screen_w=$(xwininfo -root | awk '/Width:/{print $2}')
((mx == px || (mx < px && mx + mw == screen_w))) && ((my == py || my + mh <= py)) ||
    fail "the menu opened at $mx,$my (${mw}x$mh), not at the pointer $px,$py"

press Escape
wait_for 5 "Escape closed the menu" no_popup_menu "$vox_pid"
tray_menu_open # mostly soon enough after the first for Qt to see a double-click
hidden_to_tray "$keypad_win" || fail "Escape in the menu showed the window"
tray_menu_click 1
wait_for 5 "\"Show Voxaline\" clicked showed the window" shown_off_taskbar "$keypad_win"
wait_for 5 "the window is active" is_active "$keypad_win"
at_origin "$keypad_win" "$place" || fail "shown at $(frame_origin "$keypad_win"), not $place"

type_text h
wait_for 5 "the Hide key hid the window" hidden_to_tray "$keypad_win"
tray_menu_open
press s
wait_for 5 "\"Show Voxaline\" chosen by its mnemonic showed the window" shown_off_taskbar "$keypad_win"
wait_for 5 "the window is active" is_active "$keypad_win"
at_origin "$keypad_win" "$place" || fail "shown at $(frame_origin "$keypad_win"), not $place"

type_text h
wait_for 5 "the Hide key hid the window" hidden_to_tray "$keypad_win"
tray_menu_open
tray_menu_click 1 3
wait_for 5 "\"Show Voxaline\" right-clicked showed the window" shown_off_taskbar "$keypad_win"
kill -TERM "$vox_pid"
vox_expect_exit_zero
