# On xfce4-panel, whose tray hosts StatusNotifierItems: the icon is an item
# the watcher lists; a real double-click on the icon the panel draws shows
# the hidden keypad; the item's menu holds the two commands over DBusMenu,
# the panel shows it on a right click, and choosing each there works: Show
# shows; Unload ends the program with exit code 0 and the item leaves the
# watcher. A host that calls ContextMenu
# gets the program's menu, once; Activate shows the keypad and
# SecondaryActivate does nothing.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../faults/common.bash"
source "$(dirname "$0")/trays.bash"

VOX_SESSION_TRAY=xfce4-panel desk_start
vox_start_bare item
wait_for 5 "the item is registered" has_item
# Listed by the program's name, with a picture of each size a tray draws.
[[ $(item_prop Title) == "(<'Voxaline'>,)" ]] || fail "the item's title is $(item_prop Title)"
sizes=$(item_prop IconPixmap | grep -o '(\([0-9]*\), \1, \[' | grep -o '^([0-9]*' | tr -d '(' | sort -n | tr '\n' ' ')
[[ $sizes == "16 22 24 32 48 64 " ]] || fail "the item offers pictures of ${sizes:-no} sizes"
wait_for 5 "the panel draws the icon" icon_drawn
labels=$(menu_call GetLayout 0 -1 '@as []' | grep -o "'label': <'[^']*'>" | sed "s/'label': <'\(.*\)'>/\1/" | tr '\n' '|')
[[ $labels == "_Show Voxaline|_Unload Voxaline|" ]] || fail "the exported menu holds '$labels'"

hide_keypad() {
    activate "$keypad_win"
    type_text h
    wait_for 5 "the Hide key hid the window" hidden_to_tray "$keypad_win"
}
hide_keypad
read -r ix iy < <(drawn_icon_centre)
mouse_to "$ix" "$iy"
xdotool click --repeat 2 --delay 100 1
wait_for 5 "a double-click on the drawn icon showed the keypad" shown_off_taskbar "$keypad_win"

hide_keypad
item_call SecondaryActivate 0 0 >/dev/null
sleep 1
hidden_to_tray "$keypad_win" || fail "the secondary activation showed the keypad"
item_call Activate 0 0 >/dev/null
wait_for 5 "Activate showed the keypad" shown_off_taskbar "$keypad_win"

hide_keypad
mouse_to 500 300
item_call ContextMenu 500 300 >/dev/null
wait_for 5 "ContextMenu opened the program's menu" popup_menu "$vox_pid"
sleep 0.5
[[ $(for w in $(own_outer_windows "$vox_pid"); do
    xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && viewable "$w" && echo "$w"
done | wc -l) -le 2 ]] || fail "more than one menu opened"
press Escape
wait_for 5 "Escape closed the menu" no_popup_menu "$vox_pid"

menu_click _Show\ Voxaline
wait_for 5 "the exported Show, chosen over D-Bus, showed the keypad" shown_off_taskbar "$keypad_win"
hide_keypad
# The panel's rendering of the menu: two items (the separator is thin).
panel_menu_open "$ix" "$iy"
panel_menu_click 1 2
wait_for 5 "Show chosen in the panel's menu showed the keypad" shown_off_taskbar "$keypad_win"
hide_keypad
panel_menu_open "$ix" "$iy"
panel_menu_click 2 2
vox_expect_exit_zero
wait_for 5 "the item left the watcher" no_item
