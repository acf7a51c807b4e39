# Whole numbers in the keypad window: with no copy running, `voxaline 123`
# starts the program as usual (window, tray icon) and dials; Ctrl+V dials the
# clipboard's text, and text that cannot be dialled shows an error box, after
# which the keypad dials on; Escape after the third tone of a long number stops the
# rest; Unload while a number plays ends the program with 0 and the number
# with it. Both receivers hear every number.
source "$(dirname "$0")/../lib.sh"

rec_start at-start
vox_start at-start 123
expect_heard 123

activate "$keypad_win"
clipboard_set '(555) 123-4567'
rec_start paste
press ctrl+v
expect_heard 5551234567

# The error box: a window of the program's beside the keypad, titled as the
# program, on the screen (the application's own 1x1 window bears the title too,
# and so does the tray icon's, which no window manager manages: no WM_STATE).
error_box() {
    local w
    for w in $(own_outer_windows "$vox_pid"); do
        ((w != keypad_win)) && [[ $(window_title "$w") == Voxaline ]] || continue
        xprop -id "$w" WM_STATE 2>/dev/null | grep -q 'window state' || continue
        xwininfo -id "$w" | grep -q IsViewable || continue
        (($(xwininfo -id "$w" | awk '/Width:/{print $2}') > 1)) && { echo "$w"; return 0; }
    done
    return 1
}
no_error_box() { ! error_box; }
activate "$keypad_win"
clipboard_set '12x4'
rec_start refused
press ctrl+v
wait_for 10 "the error box shows" error_box
activate "$(error_box)"
press Return
wait_for 5 "the error box is gone" no_error_box
activate "$keypad_win"
press 5
expect_heard 5

long=1234567890123456789012345
activate "$keypad_win"
rec_start escape
clipboard_set "$long"
press ctrl+v
wait_for 10 "three tones are heard" digits_heard_at_least 3
press Escape
got=$(rec_stop 2)
echo "heard before Escape took: $got" >&2
[[ $got == "${long:0:${#got}}" ]] || fail "heard '$got', not the number's beginning"
((${#got} >= 3 && ${#got} < ${#long} - 10)) || fail "Escape did not stop the number: heard '$got'"
# multimon-ng, the looser receiver, has been seen to hear one tone twice
# (under a sanitizer's load); the number has no two equal keys in a row,
# so repeats are squeezed.
got=$(multimon_digits "$rec_file" | tr -s '0-9*#')
[[ $got == "${long:0:${#got}}" && ${#got} -ge 3 && ${#got} -lt $((${#long} - 10)) ]] ||
    fail "multimon-ng heard '$got'"

# Unload while a number plays: the program ends as usual, the number with it.
rec_start unload
clipboard_set "$long"
press ctrl+v
wait_for 10 "two tones are heard" digits_heard_at_least 2
tray_menu_open
tray_menu_click 3
vox_expect_exit_zero
got=$(rec_stop 1)
((${#got} < ${#long})) || fail "the number played to its end after Unload: '$got'"
! xwininfo -id "$tray_win" >/dev/null 2>&1 || fail "the tray icon outlived the program"
