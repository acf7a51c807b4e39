# KDE Plasma 5 on X11 (kwin), whose panel's system tray draws the program's
# item and shows its exported menu itself (it never asks the program for
# its own): the keypad starts centred, off the taskbar, active; a click on
# the icon shows the hidden keypad, and so does Show in the menu a right
# click opens, exactly where it was, and so do the menu entry and its Show
# Voxaline run as a launcher runs them; the error box of Ctrl+V (12x4)
# belongs to the keypad, off the taskbar; About, covered by another window,
# comes forward with the keypad from the icon and from a launch; a second
# start leaves it hidden. With
# plasmashell gone (kded keeps the watcher, which still says a host is
# there) nothing shows the icon, and a second start shows the keypad; when
# plasmashell comes back the item is registered again, and a second start
# leaves the keypad hidden once more. At 2x all the same, and Unload in the
# menu ends the program with exit code 0, and so does `voxaline --unload`.
source "$(dirname "$0")/desktops.bash"

VOX_SESSION_DISPLAY=plasma VOX_SESSION_TRAY=plasmashell desk_start
# The panel along the bottom, left of its clock; the menu opens above it.
panel=500x44+400+724
menu_region=500x300+400+424
tray_baseline "$panel"

host_draws_menu plasma "$menu_region"

# plasmashell ends; kded's watcher stays.
desk_kill plasmashell
# The bus lets its names go a moment after it has ended.
host_gone() { ! host_named; }
wait_for 5 "plasmashell's host left the bus" host_gone
bus_has_owner org.kde.StatusNotifierWatcher || fail "the watcher went with plasmashell"
second_start_shows "with no plasmashell"
hide_keypad
desk_launch plasmashell
wait_for 60 "plasmashell's tray is back" host_named
wait_for 10 "the item is registered again" has_item
second_start_leaves_hidden "plasmashell back"
taskbar_watch_check
ends_by_sigterm

# The new panel, drawn in full, is what the next copy's icon is found on.
wait_for 20 "the new panel is drawn" screen_settled "$panel"
tray_baseline "$panel"
show_from_icon() { icon_spot && icon_click; }
SHOW_AGAIN=show_from_icon scaled_keypad plasma-2x
icon_menu_choose 2 3 "$menu_region"
vox_expect_exit_zero
wait_for 5 "the item left the watcher" no_item

# `voxaline --unload` ends a copy as the tray menu's Unload does.
started_as_expected plasma-unload
wait_for 10 "the item is registered" has_item
ends_by_unload
wait_for 5 "the item left the watcher" no_item
