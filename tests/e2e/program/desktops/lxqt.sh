# LXQt's panel (its status-notifier plugin, on openbox), which draws the
# program's item and shows its exported menu itself: the keypad starts
# centred, off the taskbar, active; a click on the icon shows the hidden
# keypad, and so does Show in the menu a right click opens, exactly where
# it was, and the program opens no menu of its own; so does the menu entry
# and its Show Voxaline run as a launcher runs them; the error box of Ctrl+V
# (12x4) belongs to the keypad, off the taskbar; About, covered by another
# window, comes forward with the keypad from the icon and from a launch; a
# second start leaves it hidden; `voxaline --unload` ends it with 0. At 2x all the same, and Unload in the menu ends the program
# with exit code 0, the item leaving the watcher.
source "$(dirname "$0")/desktops.bash"

VOX_SESSION_TRAY=lxqt-panel desk_start
# The panel along the bottom; the menu opens above it.
panel=1024x40+0+728
menu_region=400x300+624+428
tray_baseline "$panel"

host_draws_menu lxqt "$menu_region"
taskbar_watch_check
ends_by_sigterm

wait_for 10 "the icon is gone from the panel" icon_gone
show_from_icon() { icon_spot && icon_click; }
SHOW_AGAIN=show_from_icon scaled_keypad lxqt-2x
icon_menu_choose 2 3 "$menu_region"
vox_expect_exit_zero
wait_for 5 "the item left the watcher" no_item

# `voxaline --unload` ends a copy as the tray menu's Unload does.
started_as_expected lxqt-unload
wait_for 10 "the item is registered" has_item
ends_by_unload
wait_for 5 "the item left the watcher" no_item
