# Steps the tray scenarios share, on top of lib.sh and faults/common.bash:
# the StatusNotifierItem watcher and host of xfce4-panel on the desktop's
# session bus, and the icon it draws.

watcher=(--dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher)
watcher_prop() { # NAME
    gdbus call --session "${watcher[@]}" --method org.freedesktop.DBus.Properties.Get \
        org.kde.StatusNotifierWatcher "$1"
}
# items: the registered items, one "service/path" a line (GNOME's watcher
# writes "service@/path").
items() { watcher_prop RegisteredStatusNotifierItems | grep -o "'[^']*'" | tr -d "'"; }
has_item() { [[ -n $(items) ]]; }
no_item() { [[ -z $(items) ]]; }
host_ready() { watcher_prop IsStatusNotifierHostRegistered | grep -q true; }
# item_call METHOD ARGS...: calls the program's item (its one registered item).
item_service() { items | head -n 1 | sed 's|[@/].*||'; }
item_call() {
    local m=$1
    shift
    gdbus call --session --dest "$(item_service)" --object-path /StatusNotifierItem \
        --method "org.kde.StatusNotifierItem.$m" -- "$@"
}
item_prop() {
    gdbus call --session --dest "$(item_service)" --object-path /StatusNotifierItem \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$1"
}
# menu_call METHOD ARGS...: the item's exported menu (com.canonical.dbusmenu).
menu_call() {
    local path m=$1
    shift
    path=$(item_prop Menu | sed "s/.*objectpath '\([^']*\)'.*/\1/")
    gdbus call --session --dest "$(item_service)" --object-path "$path" \
        --method "com.canonical.dbusmenu.$m" -- "$@"
}
# menu_id LABEL: the id of the exported menu's item with that label.
menu_id() { menu_call GetLayout 0 -1 '@as []' | grep -o "([0-9]*, {[^}]*'label': <'$1'>" | grep -o '^([0-9]*' | tr -d '('; }
menu_click() { menu_call Event "$(menu_id "$1")" clicked '<0>' 0 >/dev/null; } # LABEL

# drawn_icon_centre: the centre of what the panel (along the top) draws on
# its plain background: the one icon in its tray ("x y").
drawn_icon_centre() {
    local shot=$VOX_OUT/panel.png geometry
    import -window root -crop 1024x28+0+0 +repage "$shot"
    geometry=$(convert "$shot" -fuzz 10% -trim -format '%w %h %X %Y' info:)
    read -r w h x y <<<"$geometry"
    ((w < 64)) || return 1
    echo $((x + w / 2)) $((y + h / 2))
}
icon_drawn() { drawn_icon_centre >/dev/null; }

# Windows on the screen that bypass the window manager (menus, for one).
shown_popups() {
    local w
    xwininfo -root -children | awk '/^ +0x/{print $1}' | while read -r w; do
        xwininfo -id "$w" 2>/dev/null | grep -q 'IsViewable' || continue
        xwininfo -id "$w" | grep -q 'Override Redirect State: yes' && echo "$w"
    done
    return 0
}
# panel_menu_open X Y: right-clicks there and waits for the menu the panel
# opens; sets panel_menu to it.
panel_menu_open() {
    local before
    before=$(shown_popups | sort)
    mouse_to "$1" "$2"
    xdotool click 3
    new_popup() {
        local w
        for w in $(comm -13 <(echo "$before") <(shown_popups | sort)); do
            [[ $(xwininfo -id "$w" | awk '/Height:/{print $2}') -gt 20 ]] && { echo "$w"; return 0; }
        done
        return 1
    }
    wait_for 5 "the panel opened a menu" new_popup
    panel_menu=$(new_popup)
}
# panel_menu_click N COUNT: clicks the Nth of COUNT rows of that menu.
panel_menu_click() {
    local x y w h
    read -r x y w h < <(geometry "$panel_menu")
    click_at $((x + w / 2)) $((y + h * (2 * $1 - 1) / (2 * $2)))
}
