# Stock GNOME Shell on X11 (mutter), which has no tray of either kind: the
# keypad starts centred, off the taskbar, active; there is no icon and no
# watcher; hidden by the Hide key, the close box or Alt+F4, it comes back by
# a second start (which ends with exit code 0), exactly where it was and
# with the focus, and so it does by the menu entry and its Show Voxaline run
# as a launcher runs them. The error box of Ctrl+V (12x4) belongs to the
# keypad, off the taskbar; About, covered by another window, comes forward
# with the keypad from a launch. The entry's Unload Voxaline ends the
# program with exit code 0. At 2x all the same, and `voxaline --unload`
# ends it with 0.
source "$(dirname "$0")/desktops.bash"

VOX_SESSION_DISPLAY=gnome VOX_SESSION_TRAY=none desk_start
started_as_expected stock
taskbar_watch "$vox_pid"
! bus_has_owner org.kde.StatusNotifierWatcher || fail "stock GNOME has a StatusNotifierItem watcher"
! "$XWAIT" tray 0 || fail "stock GNOME has an XEmbed tray"
[[ -z $(own_outer_windows "$vox_pid" | while read -r w; do viewable "$w" && [[ $w != "$keypad_win" ]] && echo "$w"; done) ]] ||
    fail "the program shows a window besides the keypad"

hide_keypad
second_start_shows "after Hide"

# mutter's close box: at the title bar's right end, in the middle of its height.
close_box() {
    local x y w t
    read -r x y w _ < <(geometry "$keypad_win")
    read -r _ _ t _ < <(xprop -id "$keypad_win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    click_at $((x + w - t / 2)) $((y - t / 2))
}
close_box
wait_for 5 "the close box hid the keypad" hidden_to_tray "$keypad_win"
second_start_shows "after the close box"

activate "$keypad_win"
press alt+F4
wait_for 5 "Alt+F4 hid the keypad" hidden_to_tray "$keypad_win"
second_start_shows "after Alt+F4"

launcher_shows "the menu entry"
launcher_shows "the menu entry's Show Voxaline" show
error_box_owned
about_forward launcher_forward
taskbar_watch_check
ends_by_unload unload

show_by_second_start() { vox_launch shown-2x && vox_expect_exit_zero "$launched_pid"; }
SHOW_AGAIN=show_by_second_start scaled_keypad stock-2x
ends_by_unload
