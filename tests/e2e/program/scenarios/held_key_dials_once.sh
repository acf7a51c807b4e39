# A key held down dials once, however long the keyboard repeats it, and a new
# press right after its release dials again: "5" held for a second is one
# tone; "5" pressed twice quickly is two; Ctrl+V held with a number on the
# clipboard dials the number once.
source "$(dirname "$0")/../lib.sh"
# The server repeats a held key, as a desktop's keyboard does; without that
# the test would show nothing.
xset r on
xset q | grep -q 'auto repeat: *on' || fail "the X server does not repeat held keys"
vox_start held
activate "$keypad_win"

rec_start held
xdotool keydown 5
sleep 1
xdotool keyup 5
# Some 25 repeats came in that second: queued, they would go on sounding for
# seconds after the release.
expect_dialled 5 2

rec_start again
xdotool key --delay 30 5 5
expect_dialled 55

clipboard_set 12
rec_start paste
xdotool keydown ctrl+v
sleep 1
xdotool keyup ctrl+v
expect_dialled 12 2

kill -TERM "$vox_pid"
vox_expect_exit_zero
