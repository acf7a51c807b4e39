# GNOME Shell on X11 (mutter) with the AppIndicator extension, whose top bar
# draws the program's item: the keypad starts centred, off the taskbar (and
# so out of the overview and Alt+Tab), active; a double-click on the icon
# shows the hidden keypad and one click, or a right click, opens the item's
# menu drawn by the shell (the program opens none of its own), whose Show
# shows it; either way, and after Alt+F4, it comes back exactly where it
# was, and so it does by the menu entry and its Show Voxaline run as a
# launcher runs them; the error box of Ctrl+V (12x4) belongs to the keypad,
# off the taskbar; About, covered by another window, comes forward with the
# keypad from the icon and from a launch; a second start leaves it hidden;
# Unload in the menu ends the program with exit code 0 and takes the item
# away; at 2x all the same; `voxaline --unload` ends it with 0 too.
source "$(dirname "$0")/desktops.bash"

VOX_SESSION_DISPLAY=${gnome_display:-gnome} VOX_SESSION_TRAY=appindicator desk_start
# The top bar's right end, without the clock in its middle; the menu opens
# below it, at the screen's right edge.
tray_baseline 400x32+624+0
menu_region=224x200+800+32

started_as_expected gnome
taskbar_watch "$vox_pid"
wait_for 10 "the item is registered" has_item
icon_spot

hide_keypad
icon_double_click
back_in_place "a double-click on the icon"

hide_keypad
icon_menu_choose 1 1 "$menu_region"
back_in_place "Show in the menu one click opened"

hide_keypad
icon_menu_choose 1 3 "$menu_region"
back_in_place "Show in the menu a right click opened"
no_popup_menu "$vox_pid" || fail "the program opened a menu of its own"

activate "$keypad_win"
press alt+F4
wait_for 5 "Alt+F4 hid the keypad" hidden_to_tray "$keypad_win"
icon_double_click
back_in_place "a double-click after Alt+F4"

launcher_shows "the menu entry"
launcher_shows "the menu entry's Show Voxaline" show
about_forward icon_double_click launcher_forward
# Last, as the clipboard's text it needs may bring a clipboard's icon to the tray.
error_box_owned

hide_keypad
second_start_leaves_hidden gnome
icon_menu_choose 2 1 "$menu_region"
vox_expect_exit_zero
wait_for 5 "the item left the watcher" no_item
taskbar_watch_check

show_from_icon() { icon_spot && icon_double_click; }
SHOW_AGAIN=show_from_icon scaled_keypad gnome-2x
ends_by_sigterm

# `voxaline --unload` ends a copy as the tray menu's Unload does.
started_as_expected gnome-unload
wait_for 10 "the item is registered" has_item
ends_by_unload
wait_for 5 "the item left the watcher" no_item
