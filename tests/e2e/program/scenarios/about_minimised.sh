# The window manager offers to minimise the About window although it has no
# minimise box; minimised, it would have no taskbar entry to come back from,
# and the keypad it disables would stay deaf. It comes straight back, and the
# program is usable again once About is closed.
source "$(dirname "$0")/../lib.sh"
vox_start about-min
activate "$keypad_win"
type_text a
wait_for 5 "About is shown" viewable "$about_win"
xdotool windowminimize "$about_win"
wait_for 5 "About is back on the screen" viewable "$about_win"
activate "$about_win"
press alt+c
wait_for 5 "Alt+C closed About" unmapped "$about_win"
rec_start about-min
activate "$keypad_win"
type_text 5
expect_dialled 5
kill -TERM "$vox_pid"
vox_expect_exit_zero
