# The keyboard beyond typed digits: right after start the About key has the
# focus, so Space opens About (Escape before it does nothing); Tab twice
# from it reaches the hidden "2", which Space plays; typed characters leave
# the focus where it is, also with Alt; with NumLock off (as the desktop
# starts) the keypad's 8 moves the focus back (to the hidden "*", wrapping
# round) and dials nothing.
source "$(dirname "$0")/../lib.sh"
vox_start focus
activate "$keypad_win"
rec_start focus
press Escape space
wait_for 5 "Space on the About key opened About" viewable "$about_win"
press alt+c
wait_for 5 "Alt+C closed About" unmapped "$about_win"
wait_for 5 "the keypad is active again" is_active "$keypad_win"
press Tab Tab space
type_text 555
press alt+numbersign alt+3
press KP_Up space # the keypad's 8
expect_dialled "2555#3*" 2
kill -TERM "$vox_pid"
vox_expect_exit_zero
