# On a screen scaled by 2 (QT_SCALE_FACTOR=2: 512 x 384 of Qt's pixels on
# 1024 x 768) every window of the program opens wholly on the screen: the
# keypad, the About window (whose stored place, 267,138, with its size would
# run off the screen's right edge) and the error box; About's Close key is
# then within reach and closes it.
source "$(dirname "$0")/../lib.sh"
QT_SCALE_FACTOR=2 vox_start scaled
on_screen "$keypad_win" || fail "the keypad is not wholly on the screen: $(geometry "$keypad_win")"
activate "$keypad_win"
type_text a
wait_for 5 "About is shown" shown_off_taskbar "$about_win"
# The frame is put in place once the window manager has framed the window.
wait_for 5 "About lies wholly on the screen (at $(geometry "$about_win"))" on_screen "$about_win"
import -window root "$VOX_OUT/about-2x.png"
# The Close key runs down the right-hand side: 357..423 of 427, at 2x.
click_in "$about_win" $((2 * 390)) $((2 * 120))
wait_for 5 "the Close key closed About" unmapped "$about_win"

activate "$keypad_win"
clipboard_set 12x4
press ctrl+v
wait_for 5 "the error box is shown" shown_window_besides "$vox_pid" "$keypad_win"
box=$(shown_window_besides "$vox_pid" "$keypad_win")
wait_for 5 "the error box lies wholly on the screen" on_screen "$box"
press Return
wait_for 5 "Enter closed the error box" not_shown "$box"
kill -TERM "$vox_pid"
vox_expect_exit_zero
