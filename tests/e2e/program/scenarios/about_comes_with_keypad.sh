# The About window belongs to the keypad (WM_TRANSIENT_FOR names the keypad's
# window) and comes to the front with it. With About open and another
# program's window over it, each way of bringing the keypad forward (a
# double-click on the tray icon, a plain second start, the menu entry's
# launch) brings About in front of that window too, with the focus: the keys
# typed then go to About (Alt+C closes it) and the keypad dials again.
source "$(dirname "$0")/../lib.sh"

# Another program's window: a copy under another file name, whose keypad
# is moved over the About window.
cp "$VOX_PROGRAM" "$VOX_OUT/dialer"
VOX_PROGRAM=$VOX_OUT/dialer vox_start_bare other
other_pid=$vox_pid other_win=$keypad_win
# Its start ends with it in front with the focus: nothing of it is pending.
wait_for 5 "the other window is active" is_active "$other_win"

vox_start about-forward
wait_for 5 "the keypad is active" is_active "$keypad_win"
xdotool windowmove --sync "$keypad_win" 20 300
wait_for 5 "the window is moved" in_client_list "$keypad_win"
echo "keypad $keypad_win, About $about_win, the other window $other_win"
tray_forward() { tray_double_click; }
second_start() {
    vox_launch second
    vox_expect_exit_zero "$launched_pid"
}
launcher() {
    vox_menu_launch launcher
    vox_expect_exit_zero "$launched_pid"
}
for route in tray_forward second_start launcher; do
    echo "route $route"
    activate "$keypad_win"
    type_text a
    wait_for 5 "About is shown" shown_off_taskbar "$about_win"
    [[ $(transient_for "$about_win") == "$keypad_win" ]] ||
        fail "About is transient for '$(transient_for "$about_win")', not the keypad $keypad_win"
    xdotool windowmove --sync "$other_win" 280 150
    activate "$other_win"
    wait_for 5 "the other window is over About" stacked_above "$other_win" "$about_win"
    $route
    wait_for 5 "$route brought About in front of the other window" stacked_above "$about_win" "$other_win"
    wait_for 5 "$route brought the keypad in front of the other window" stacked_above "$keypad_win" "$other_win"
    wait_for 5 "About has the focus after $route" is_active "$about_win"
    press alt+c
    wait_for 5 "Alt+C closed About after $route" unmapped "$about_win"
    wait_for 5 "the keypad is active again after $route (active: $(active_window))" is_active "$keypad_win"
    rec_start "$route"
    type_text 7
    expect_dialled 7
done
kill -TERM "$other_pid"
vox_expect_exit_zero "$other_pid"
kill -TERM "$vox_pid"
vox_expect_exit_zero
