# In a Wayland session without X (WAYLAND_DISPLAY set, DISPLAY not) the
# program runs on Wayland: it says once on stderr what does not work there,
# shows one window (the keypad; the compositor is told of every window a
# client shows, which WAYLAND_DEBUG writes down), dials the digits typed on
# the compositor's keyboard, shows and closes About, hides, keeps one copy,
# and Unload in its tray menu ends it with exit code 0.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"

weston_start

# wl_start NAME: the program with no X server named; its Wayland requests and
# events go to NAME.err. Sets vox_pid. Under the address sanitizer, the
# stacks of allocations are taken in full: what Mesa's EGL driver leaves
# behind when it is unloaded at the end is known (and let through, see
# tests/lsan.supp) by the EGL library on its stack, which the quick
# unwinding never reaches.
wl_start() {
    env -u DISPLAY WAYLAND_DEBUG=client ASAN_OPTIONS="${ASAN_OPTIONS:-}:fast_unwind_on_malloc=0" \
        "$VOX_PROGRAM" >"$VOX_OUT/$1.out" 2>"$VOX_OUT/$1.err" &
    vox_pid=$!
    VOX_PIDS+=("$vox_pid")
    wl_log=$VOX_OUT/$1.err
}
# Windows the program made shown (xdg_toplevel roles) and took away again.
toplevels_made() { grep -c -- '-> xdg_surface@[0-9]*\.get_toplevel(' "$wl_log" || true; }
toplevels_gone() { grep -c -- '-> xdg_toplevel@[0-9]*\.destroy(' "$wl_log" || true; }
toplevels_shown() { echo $(($(toplevels_made) - $(toplevels_gone))); }
# The compositor has given the keyboard to one of the program's surfaces.
toplevels_shown_are() { [[ $(toplevels_shown) == "$1" ]]; }
more_toplevels_than() { (($(toplevels_made) > $1)); }
has_keyboard() { grep -q 'wl_keyboard@[0-9]*\.enter(' "$wl_log"; }
# The keyboard is where the compositor first gave it (the keypad).
keyboard_at() { grep -oE 'wl_keyboard@[0-9]+\.(enter\([0-9]+, wl_surface@[0-9]+|leave)' "$wl_log" | sed 's/([0-9]*, / /'; }
keyboard_back() { [[ $(keyboard_at | tail -n 1) == "$(keyboard_at | head -n 1)" ]]; }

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

# About shows its window, Alt+C closes it; Hide takes the keypad away.
seat_type a
wait_for 5 "the About window is shown" toplevels_shown_are 2
grep -q -- '-> xdg_toplevel@[0-9]*\.set_title("About Voxaline")' "$wl_log" || fail "no About window"
seat_key alt+c
wait_for 5 "the About window is closed" toplevels_shown_are 1
wait_for 5 "the keypad has the keyboard again" keyboard_back
seat_type h
wait_for 5 "the keypad is hidden" toplevels_shown_are 0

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
