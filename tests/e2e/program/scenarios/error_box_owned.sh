# The error box that a number that cannot be dialled brings (Ctrl+V of
# "12x4") belongs to the keypad: WM_TRANSIENT_FOR names the keypad's window,
# it has no taskbar entry (no window of the program ever has), it lies on
# the screen and has the focus, and Enter closes it; the keypad then dials.
source "$(dirname "$0")/../lib.sh"
vox_start error-box
taskbar_watch "$vox_pid"
activate "$keypad_win"
clipboard_set 12x4
press ctrl+v
wait_for 5 "the error box is shown" shown_window_besides "$vox_pid" "$keypad_win"
box=$(shown_window_besides "$vox_pid" "$keypad_win")
[[ $(window_title "$box") == Voxaline ]] || fail "the error box is titled '$(window_title "$box")'"
[[ $(transient_for "$box") == "$keypad_win" ]] ||
    fail "the error box is transient for '$(transient_for "$box")', not the keypad $keypad_win"
wait_for 5 "the error box is off the taskbar" shown_off_taskbar "$box"
on_screen "$box" || fail "the error box is not wholly on the screen: $(geometry "$box")"
wait_for 5 "the error box has the focus" is_active "$box"
press Return
wait_for 5 "Enter closed the error box" not_shown "$box"
wait_for 5 "the keypad is active again" is_active "$keypad_win"
rec_start after-box
type_text 3
expect_dialled 3
taskbar_watch_check
kill -TERM "$vox_pid"
vox_expect_exit_zero
