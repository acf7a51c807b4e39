# In a Wayland session without X (WAYLAND_DISPLAY set, DISPLAY not) the
# program runs on Wayland: it says once on stderr what does not work there,
# shows one window (the keypad; the compositor is told of every window a
# client shows, which WAYLAND_DEBUG writes down), dials the digits typed on
# the compositor's keyboard, keeps one copy, and Unload in its tray menu
# ends it with exit code 0.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"

weston_start

# wl_start NAME: the program with no X server named; its Wayland requests and
# events go to NAME.err. Sets vox_pid.
wl_start() {
    env -u DISPLAY WAYLAND_DEBUG=client "$VOX_PROGRAM" >"$VOX_OUT/$1.out" 2>"$VOX_OUT/$1.err" &
    vox_pid=$!
    VOX_PIDS+=("$vox_pid")
    wl_log=$VOX_OUT/$1.err
}
# Windows the program made shown (xdg_toplevel roles) and took away again.
toplevels_made() { grep -c -- '-> xdg_surface@[0-9]*\.get_toplevel(' "$wl_log" || true; }
toplevels_gone() { grep -c -- '-> xdg_toplevel@[0-9]*\.destroy(' "$wl_log" || true; }
toplevels_shown() { echo $(($(toplevels_made) - $(toplevels_gone))); }
# The compositor has given the keyboard to one of the program's surfaces.
more_toplevels_than() { (($(toplevels_made) > $1)); }
has_keyboard() { grep -q 'wl_keyboard@[0-9]*\.enter(' "$wl_log"; }

wl_start wayland
wait_for 20 "the keypad window has the keyboard" has_keyboard
grep -q -- '-> xdg_toplevel@[0-9]*\.set_title("Voxaline")' "$wl_log" || fail "no window titled Voxaline"
sleep 1 # anything else it would show comes with the keypad
[[ $(toplevels_shown) == 1 ]] || fail "$(toplevels_shown) windows shown, not one"
[[ $(grep -c "$wayland_notice" "$wl_log") == 1 ]] || fail "the notice on Wayland was not given once"

rec_start typed
seat_type "0123456789*#"
expect_dialled "0123456789*#" 2
[[ $(toplevels_shown) == 1 ]] || fail "$(toplevels_shown) windows shown after typing"

first_pid=$vox_pid first_log=$wl_log
wl_start second
vox_expect_exit_zero
vox_pid=$first_pid wl_log=$first_log
kill -0 "$vox_pid" 2>/dev/null || fail "the first copy ended"

# Unload, from the tray menu the panel shows: the item's exported menu,
# chosen over DBusMenu as the panel does on a click, opens no window.
item=$(sni_items | head -n 1)
[[ -n $item ]] || fail "no StatusNotifierItem registered"
menu=$(sni_property "$item" Menu)
if [[ $menu != /NO_DBUSMENU ]]; then
    unload_id=$(dbusmenu_item_id "$item" "$menu" Unload) || fail "no Unload in the exported menu"
    gdbus call --session --dest "${item%%/*}" --object-path "$menu" \
        --method com.canonical.dbusmenu.Event "$unload_id" clicked '<int32 0>' 0 >/dev/null
    vox_expect_exit_zero
    [[ $(toplevels_shown) == 0 ]] || fail "a window was left shown"
    exit 0
fi
# A menu that is not exported is the program's own, opened when the item is
# asked for its context menu. On Wayland a menu needs the parent's latest
# input to open as a popup (after the keys typed above the compositor takes
# it away at once); with none it opens as a window of its own. Hence a new
# copy that has had no input.
kill -9 "$vox_pid"
wait_for 10 "the first copy is gone" gone "$vox_pid"
wait_for 10 "its icon is gone" no_sni_items
wl_start unload
wait_for 20 "the keypad window has the keyboard" has_keyboard
wait_for 10 "the icon is registered" sni_items
item=$(sni_items | head -n 1)
gdbus call --session --dest "${item%%/*}" --object-path "/${item#*/}" \
    --method org.kde.StatusNotifierItem.ContextMenu 1000 10 >/dev/null
wait_for 5 "the menu is shown" more_toplevels_than 1
seat_type u
vox_expect_exit_zero
