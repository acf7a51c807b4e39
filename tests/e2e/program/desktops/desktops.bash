# Steps the desktop suites share, on top of lib.sh, the fault scenarios'
# steps (a desktop of the suite's own) and the tray scenarios' (the
# StatusNotifierItem watcher and the item). Each suite starts one desktop
# people use (GNOME Shell, KDE Plasma, LXQt; see scripts/desktop/session.sh)
# once and runs the program's scenarios in it. Their trays draw the program's
# icon themselves, as an item: it is found on the screen, where it appears
# in the tray's part of it, and clicked there as a person would.
source "$(dirname "${BASH_SOURCE[0]}")/../lib.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../faults/common.bash"
source "$(dirname "${BASH_SOURCE[0]}")/../trays/trays.bash"

# Names on the desktop's session bus.
bus_names() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.ListNames
}
bus_has_owner() { bus_names | grep -q "'$1'"; } # NAME
# host_named: a StatusNotifierItem host has taken its name on the bus.
host_named() { bus_names | grep -q "'org.kde.StatusNotifierHost-"; }

# On a Wayland compositor whose screen is a window on another X server (its
# seat, VOX_SEAT_DISPLAY), what a person sees and does is there: the keys
# and the pointer go to the seat, and the screen is seen there. The
# program's windows are still looked at on XWayland (DISPLAY).
xdotool() {
    case $1 in
    key | type | mousemove | click | getmouselocation) DISPLAY=${VOX_SEAT_DISPLAY:-$DISPLAY} command xdotool "$@" ;;
    *) command xdotool "$@" ;;
    esac
}
screenshot() { DISPLAY=${VOX_SEAT_DISPLAY:-$DISPLAY} import -window root "$@"; } # [OPTIONS] FILE
# region_shot FILE REGION: a screenshot of part of the screen (WxH+X+Y).
region_shot() { screenshot -crop "$2" +repage "$1"; }
# changed_box BEFORE AFTER: the box where two screenshots differ ("w h x y"),
# nothing when they do not.
changed_box() {
    local box
    box=$(convert "$1" "$2" -compose difference -composite -threshold 5% -trim \
        -format '%w %h %X %Y' info: 2>/dev/null) || return 1
    # A trimmed picture of one colour is 1x1 at -1,-1 (ImageMagick's "nothing").
    [[ $box != "1 1 -1 -1" && $box != "1 1 +-1 +-1" ]] && echo "${box//+/}"
}

# tray_baseline REGION: the tray's part of the screen before the program
# starts (no clock in it: the time must not change what is seen).
tray_baseline() {
    tray_region=$1
    region_shot "$VOX_OUT/tray-before.png" "$tray_region"
}
# drawn_icon_centre: the centre of the icon the tray drew since the
# baseline ("x y" on the screen). The icon is a square at the left end of
# what changed: a tray that makes room for it moves the icons to its right.
drawn_icon_centre() {
    local w h x y rx ry
    region_shot "$VOX_OUT/tray-now.png" "$tray_region"
    read -r w h x y < <(changed_box "$VOX_OUT/tray-before.png" "$VOX_OUT/tray-now.png") || return 1
    ((h >= 12 && h <= 48 && w >= h - 2)) || return 1
    IFS=+ read -r _ rx ry <<<"$tray_region"
    echo $((rx + x + h / 2)) $((ry + y + h / 2))
}
icon_drawn() { drawn_icon_centre >/dev/null; }
icon_gone() {
    region_shot "$VOX_OUT/tray-now.png" "$tray_region"
    ! changed_box "$VOX_OUT/tray-before.png" "$VOX_OUT/tray-now.png" >/dev/null
}
# icon_spot: waits for the icon, remembers where it is (icon_x, icon_y).
icon_spot() {
    wait_for 10 "the tray draws the icon" icon_drawn
    read -r icon_x icon_y < <(drawn_icon_centre)
    echo "icon drawn at $icon_x,$icon_y"
}
icon_click() { # [BUTTON]
    mouse_to "$icon_x" "$icon_y"
    xdotool click "${1:-1}"
}
icon_double_click() {
    mouse_to "$icon_x" "$icon_y"
    xdotool click --repeat 2 --delay 100 1
}

# icon_menu_open BUTTON REGION: clicks the icon with BUTTON and waits until the
# tray's menu for it is drawn in REGION (the tray draws the item's exported
# menu itself, as its own window or within the shell).
icon_menu_open() {
    region_shot "$VOX_OUT/menu-before.png" "$2"
    icon_click "$1"
    wait_for 5 "the tray drew the menu" region_changed "$VOX_OUT/menu-before.png" "$2"
}
region_changed() { # BEFORE REGION
    region_shot "$VOX_OUT/menu-now.png" "$2"
    changed_box "$1" "$VOX_OUT/menu-now.png" >/dev/null
}
# icon_menu_choose N BUTTON REGION: opens the menu and chooses its Nth item
# with the arrow keys and Return, as a person may.
icon_menu_choose() {
    icon_menu_open "$2" "$3"
    local i
    for ((i = 0; i < $1; i++)); do press Down; done
    press Return
}

# hide_keypad: the Hide key typed; the keypad leaves the screen and the
# window manager's list.
hide_keypad() {
    activate "$keypad_win"
    type_text h
    wait_for 5 "the Hide key hid the keypad" hidden_to_tray "$keypad_win"
}
# back_in_place HOW: the keypad is shown again, off the taskbar, with the
# focus, its frame where it was ($place).
back_in_place() {
    wait_for 5 "$1 showed the keypad" shown_off_taskbar "$keypad_win"
    wait_for 5 "the keypad is active after $1" is_active "$keypad_win"
    wait_for 2 "after $1 the keypad is back at $place, not at $(frame_origin "$keypad_win")" \
        at_origin "$keypad_win" "$place"
}

# started_as_expected NAME [ARGS...]: starts the program and waits for what a
# start shows: the keypad off the taskbar, active, its frame centred. Sets
# place to the frame's place.
started_as_expected() {
    vox_start_bare "$@"
    wait_for 10 "the keypad is shown off the taskbar" shown_off_taskbar "$keypad_win"
    wait_for 5 "the keypad is active" is_active "$keypad_win"
    wait_for 2 "the keypad's frame is centred, not $(frame_off_centre "$keypad_win") off" \
        frame_centred "$keypad_win"
    place=$(frame_origin "$keypad_win")
}

# second_start_leaves_hidden: with the icon in a tray, a second start ends
# with 0 and leaves the hidden keypad hidden.
second_start_leaves_hidden() {
    vox_launch "again-$1"
    vox_expect_exit_zero "$launched_pid"
    sleep 1 # a keypad it showed would be mapped by now
    hidden_to_tray "$keypad_win" || fail "a second start showed the keypad ($1)"
}
# second_start_shows: with no tray to bring it back, a second start ends
# with 0 and shows the hidden keypad where it was.
second_start_shows() {
    vox_launch "shown-$1"
    vox_expect_exit_zero "$launched_pid"
    back_in_place "a second start ($1)"
}

# scaled_keypad NAME: on a screen scaled by 2 the keypad is twice as large,
# its frame centred, and it comes back in place after a hide. SHOW_AGAIN
# names the step that shows it again.
scaled_keypad() {
    QT_SCALE_FACTOR=2 started_as_expected "$1"
    local w h
    read -r _ _ w h < <(geometry "$keypad_win")
    ((w == 290 && h == 530)) || fail "the keypad at 2x is ${w}x$h, not 290x530"
    screenshot "$VOX_OUT/screen-2x.png"
    hide_keypad
    $SHOW_AGAIN
    back_in_place "at 2x, $SHOW_AGAIN"
}
# ends_by_sigterm: SIGTERM ends the program with exit code 0.
ends_by_sigterm() {
    kill -TERM "$vox_pid"
    vox_expect_exit_zero
}
# screen_settled REGION: that part of the screen is drawn the same twice,
# a moment apart (a panel that has just started has finished drawing).
screen_settled() {
    region_shot "$VOX_OUT/settle-1.png" "$1"
    sleep 0.5
    region_shot "$VOX_OUT/settle-2.png" "$1"
    ! changed_box "$VOX_OUT/settle-1.png" "$VOX_OUT/settle-2.png" >/dev/null
}

# launcher_shows HOW [ACTION]: the keypad hidden, the menu entry's command
# (or that of its action ACTION), run as a launcher runs it, ends with 0
# and brings the keypad back in place, in front with the focus.
launcher_shows() {
    hide_keypad
    vox_menu_launch "launch-${2:-entry}" "${2:-}"
    vox_expect_exit_zero "$launched_pid"
    back_in_place "$1"
}
launcher_forward() {
    vox_menu_launch launch-forward
    vox_expect_exit_zero "$launched_pid"
}

# ends_by_unload [ACTION]: `voxaline --unload` (or the menu entry's action
# ACTION, run as a launcher does) ends with 0 once the running copy has
# ended, with 0 too.
ends_by_unload() {
    if [[ -n ${1:-} ]]; then
        vox_menu_launch unload "$1"
    else
        "$VOX_PROGRAM" --unload >"$VOX_OUT/unload.out" 2>"$VOX_OUT/unload.err" &
        launched_pid=$!
    fi
    vox_expect_exit_zero "$launched_pid"
    # It returns once the copy has let go of its lock, its last step; the
    # process may take a moment more to go (a sanitizer's check at exit).
    wait_for 3 "the copy has gone, after --unload returned" gone "$vox_pid"
    vox_expect_exit_zero
}

# error_box_owned: Ctrl+V of a number that cannot be dialled brings an error
# box that belongs to the keypad (WM_TRANSIENT_FOR), off the taskbar, with
# the focus; Enter closes it and the keypad has the focus again.
error_box_owned() {
    activate "$keypad_win"
    clipboard_set 12x4
    press ctrl+v
    wait_for 5 "the error box is shown" shown_window_besides "$vox_pid" "$keypad_win"
    local box
    box=$(shown_window_besides "$vox_pid" "$keypad_win")
    [[ $(transient_for "$box") == "$keypad_win" ]] ||
        fail "the error box is transient for '$(transient_for "$box")', not the keypad $keypad_win"
    wait_for 5 "the error box is off the taskbar" shown_off_taskbar "$box"
    wait_for 5 "the error box has the focus" is_active "$box"
    press Return
    wait_for 5 "Enter closed the error box" not_shown "$box"
    wait_for 5 "the keypad is active again" is_active "$keypad_win"
}

# about_forward ROUTE...: About open (transient for the keypad) and another
# program's window over it, each ROUTE (a step that brings the keypad
# forward) brings About in front of that window too, with the focus; Alt+C
# closes it and the keypad has the focus again.
about_forward() {
    local route ax ay cover
    xmessage -title cover -geometry 500x300+0+0 "another program" >/dev/null 2>&1 &
    VOX_PIDS+=("$!")
    wait_for 10 "the other program's window is shown" cover_window
    cover=$(cover_window)
    for route; do
        activate "$keypad_win"
        type_text a
        wait_for 5 "About is shown" shown_off_taskbar "$about_win"
        [[ $(transient_for "$about_win") == "$keypad_win" ]] ||
            fail "About is transient for '$(transient_for "$about_win")', not the keypad $keypad_win"
        read -r ax ay _ < <(geometry "$about_win")
        xdotool windowmove --sync "$cover" $((ax - 20)) $((ay - 20)) >/dev/null 2>&1 || true
        activate "$cover"
        wait_for 5 "the other window is over About" stacked_above "$cover" "$about_win"
        $route
        wait_for 5 "$route brought About in front of the other window" stacked_above "$about_win" "$cover"
        wait_for 5 "$route brought the keypad in front of the other window" stacked_above "$keypad_win" "$cover"
        wait_for 5 "About has the focus after $route" is_active "$about_win"
        press alt+c
        wait_for 5 "Alt+C closed About after $route" unmapped "$about_win"
        wait_for 5 "the keypad is active again after $route" is_active "$keypad_win"
    done
}
cover_window() {
    local w
    w=$(xdotool search --onlyvisible --name '^cover$' 2>/dev/null | head -n 1)
    [[ -n $w ]] && in_client_list "$w" && echo "$w"
}

# host_draws_menu NAME MENU_REGION: on a tray whose host draws the item and
# the menu it exports (Plasma, LXQt): the keypad starts as it should; a
# click on the icon and Show in the menu of a right click (a menu the
# program does not open itself) bring the hidden keypad back in place; so do
# the menu entry and its Show Voxaline; About comes forward with the keypad
# from the icon and a launch; the error box belongs to the keypad; a second
# start leaves a hidden keypad hidden.
host_draws_menu() {
    started_as_expected "$1"
    taskbar_watch "$vox_pid"
    wait_for 10 "the item is registered" has_item
    icon_spot

    hide_keypad
    icon_click
    back_in_place "a click on the icon"

    hide_keypad
    icon_menu_choose 1 3 "$2"
    back_in_place "Show in the menu of a right click"
    no_popup_menu "$vox_pid" || fail "the program opened a menu of its own"

    launcher_shows "the menu entry"
    launcher_shows "the menu entry's Show Voxaline" show
    about_forward icon_click launcher_forward
    # Last, as the clipboard's text it needs may bring a clipboard's icon to the tray.
    error_box_owned

    hide_keypad
    second_start_leaves_hidden "$1"
}
