# Steps the session scenarios share, on top of lib.sh and the fault
# scenarios' steps: a Wayland session of the scenario's own (the weston
# compositor with XWayland, see scripts/desktop/session.sh), the program
# started in it as a Wayland session starts programs. Sourced after lib.sh.
source "$(dirname "${BASH_SOURCE[0]}")/../faults/common.bash"

# weston_start: the session, with xfce4-panel's tray (a StatusNotifierItem
# host, on the session's own bus); its variables are exported (DISPLAY
# names XWayland).
weston_start() {
    VOX_SESSION_DISPLAY=weston VOX_SESSION_TRAY=xfce4-panel desk_start
    [[ -n ${WAYLAND_DISPLAY:-} && -n ${VOX_SEAT_DISPLAY:-} ]] || fail "the session names no compositor"
    [[ -z ${QT_QPA_PLATFORM:-} ]] || fail "the session chose a Qt platform"
}

# The compositor's keyboard and pointer, on the X server its screen is shown on.
seat() { DISPLAY=$VOX_SEAT_DISPLAY "$@"; }
# A synced move to where the pointer already is would wait for a motion
# that never comes.
seat_pointer() {
    [[ $(seat xdotool getmouselocation | awk '{print $1, $2}') == "x:1000 y:700" ]] ||
        seat xdotool mousemove --sync 1000 700
}
# seat_type KEYS: typed on the compositor's keyboard, into whichever window
# has its focus. The pointer rests on the compositor's screen, which has the
# X server's focus.
seat_type() {
    seat_pointer
    seat xdotool type --delay 200 -- "$1"
}

seat_key() { # KEYS: key names, as xdotool key takes them
    seat_pointer
    seat xdotool key --delay 100 "$@"
}

# The notice the program gives on Wayland about what does not work there.
wayland_notice='running on Wayland'

# StatusNotifierItems on the session bus, as "service/path".
sni_items() {
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher \
        RegisteredStatusNotifierItems | grep -o "'[^']*'" | tr -d "'"
}
sni_property() { # ITEM NAME: the item's property, its value only
    gdbus call --session --dest "${1%%/*}" --object-path "/${1#*/}" \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierItem "$2" |
        sed -E "s/^\(<(objectpath )?'?//; s/'?>,\)$//"
}
# dbusmenu_item_id ITEM MENU WORD: the id of the exported menu's entry whose
# label holds WORD.
dbusmenu_item_id() {
    gdbus call --session --dest "${1%%/*}" --object-path "$2" \
        --method com.canonical.dbusmenu.GetLayout -- 0 -1 '@as []' |
        grep -oE "\(([0-9]+), \{[^}]*'label': <'[^']*$3[^']*'>" | head -n 1 |
        sed -E 's/^\(([0-9]+),.*/\1/' | grep .
}
no_sni_items() { [[ -z $(sni_items 2>/dev/null || true) ]]; }
