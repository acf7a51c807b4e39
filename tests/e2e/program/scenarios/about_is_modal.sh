# Typed "a" opens the About window at its own place, whatever the keypad's.
# While it is open the keypad is deaf (typed digits and clicked keys play
# nothing, the About key does not open it twice) and neither Escape nor Enter
# closes it; Alt+C does, and the keypad dials again. Alt+A opens it again
# where it was left, and its close box only hides it. Neither window is ever
# on the taskbar.
source "$(dirname "$0")/../lib.sh"
vox_start about
taskbar_watch "$vox_pid"
xdotool windowmove --sync "$keypad_win" 20 300
activate "$keypad_win"
rec_start about

type_text a
wait_for 5 "About is shown off the taskbar" shown_off_taskbar "$about_win"
at_origin "$about_win" "267 138" || fail "About opened at $(frame_origin "$about_win"), not at 267 138"
wait_for 5 "About is active" is_active "$about_win"
type_text 12
click_key "$keypad_win" 5
click_key "$keypad_win" About
activate "$about_win"
press Escape
type_text 3 # heard if Escape had closed the window
press Return
type_text 4
viewable "$about_win" || fail "Escape or Enter closed About"
xdotool windowmove --sync "$about_win" 60 40
moved_to=$(frame_origin "$about_win")
press alt+c
wait_for 5 "Alt+C closed About" unmapped "$about_win"
wait_for 5 "the keypad is active again" is_active "$keypad_win"
type_text 5
expect_dialled 5
unmapped "$about_win" || fail "the About key, clicked while About was open, opened it again"

press alt+a
wait_for 5 "Alt+A opened About again" viewable "$about_win"
wait_for 5 "About is back where it was left" at_origin "$about_win" "$moved_to"
wmctrl -i -c "$(hex "$about_win")"
wait_for 5 "the close box hid About" unmapped "$about_win"
[[ $(program_window "$vox_pid" "About Voxaline") == "$about_win" ]] || fail "About was made anew"
taskbar_watch_check
kill -TERM "$vox_pid"
vox_expect_exit_zero
