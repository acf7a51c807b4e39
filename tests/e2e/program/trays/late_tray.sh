# A tray that starts after the program, tint2 (XEmbed) or xfce4-panel
# (StatusNotifierItem host), gets the icon within 2 s of its arrival; a
# tray killed and started again gets it back. With the icon in a tray, a
# second start leaves a hidden keypad hidden (the icon brings it back).
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../faults/common.bash"
source "$(dirname "$0")/trays.bash"

# icon_shown TRAY: the program's icon is in that tray (an item, or docked).
icon_shown() {
    case $1 in
    tint2) docked "$vox_pid" ;;
    xfce4-panel) has_item || docked "$vox_pid" ;;
    esac
}
tray_up() {
    case $1 in
    tint2) tray_ready ;;
    xfce4-panel) host_ready ;;
    esac
}

for tray in tint2 xfce4-panel; do
    VOX_SESSION_TRAY=$tray desk_start
    desk_kill "$tray"
    vox_start_bare "late-$tray"
    sleep 1.5
    desk_launch "$tray"
    wait_for 10 "$tray is back" tray_up "$tray"
    arrived=$(date +%s%N)
    wait_for 3 "the icon is in the late $tray" icon_shown "$tray"
    took_ms=$((($(date +%s%N) - arrived) / 1000000))
    echo "$tray: icon ${took_ms} ms after the tray was ready"
    ((took_ms < 2000)) || fail "the icon came $took_ms ms after $tray"

    desk_kill "$tray"
    desk_launch "$tray"
    wait_for 10 "$tray is back" tray_up "$tray"
    wait_for 3 "the icon is back in the restarted $tray" icon_shown "$tray"

    activate "$keypad_win"
    type_text h
    wait_for 5 "the Hide key hid the window" hidden_to_tray "$keypad_win"
    vox_launch "again-$tray"
    vox_expect_exit_zero "$launched_pid"
    sleep 1
    hidden_to_tray "$keypad_win" || fail "a second start showed the keypad hidden to $tray"
    kill -TERM "$vox_pid"
    vox_expect_exit_zero
    "$session" stop "$desk_dir"
done
