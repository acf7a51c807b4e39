# The session's SIGTERM ends the program with exit code 0 and takes its tray
# icon along, also while the window is hidden and while About is open.
source "$(dirname "$0")/../lib.sh"

vox_start term-hidden
activate "$keypad_win"
type_text h
wait_for 5 "the Hide key hid the window" hidden_to_tray "$keypad_win"
kill -TERM "$vox_pid"
vox_expect_exit_zero
! xwininfo -id "$tray_win" >/dev/null 2>&1 || fail "the tray icon outlived the program"

vox_start term-about
activate "$keypad_win"
type_text a
wait_for 5 "About is shown" viewable "$about_win"
kill -TERM "$vox_pid"
vox_expect_exit_zero
! xwininfo -id "$tray_win" >/dev/null 2>&1 || fail "the tray icon outlived the program"
