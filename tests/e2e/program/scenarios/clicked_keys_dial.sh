# Clicking the visible keys plays their tones; after a click the focus sits
# on the hidden "1", so Enter then plays 1; a double-click plays a key twice.
# The command keys sound nothing.
source "$(dirname "$0")/../lib.sh"
vox_start clicks
activate "$keypad_win"
rec_start clicks
for key in 1 2 3 4 5 6 7 8 9 '*' 0 '#'; do click_key "$keypad_win" "$key"; done
click_key "$keypad_win" 5
press Return
click_key "$keypad_win" 8
xdotool click --repeat 2 --delay 80 1
click_key "$keypad_win" About
wait_for 5 "the About key opened About" viewable "$about_win"
press alt+c
wait_for 5 "Alt+C closed About" unmapped "$about_win"
expect_dialled "123456789*0#51888" 2
kill -TERM "$vox_pid"
vox_expect_exit_zero
