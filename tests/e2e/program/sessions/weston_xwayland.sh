# In a Wayland session with XWayland beside it (WAYLAND_DISPLAY and DISPLAY
# set, no Qt platform chosen) the program runs on X11: its keypad is an X
# window and no other window of its is shown, typed digits dial, and a second
# start ends with exit code 0 and leaves the first copy as it was.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"

weston_start
vox_start_bare xwayland
wait_for 10 "the icon is in the tray" sni_items

# The program's windows the X server shows: the keypad alone (the tray's icon
# is drawn by the panel).
shown_windows() {
    local w
    for w in $(own_outer_windows "$vox_pid"); do
        viewable "$w" && echo "$w"
    done
    return 0
}
[[ $(shown_windows) == "$keypad_win" ]] || fail "windows shown: $(shown_windows), keypad $keypad_win"
! grep -q "$wayland_notice" "$VOX_OUT/xwayland.err" || fail "the program ran on Wayland"

activate "$keypad_win"
rec_start typed
type_text "0123456789*#"
expect_dialled "0123456789*#" 2

vox_launch second
vox_expect_exit_zero "$launched_pid"
kill -0 "$vox_pid" 2>/dev/null || fail "the first copy ended"
[[ $(shown_windows) == "$keypad_win" ]] || fail "windows shown after the second start: $(shown_windows)"

kill -TERM "$vox_pid"
vox_expect_exit_zero
