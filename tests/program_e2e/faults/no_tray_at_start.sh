# No tray when the program starts: it still shows its keypad and dials. The
# icon is added once, when the keypad window is created; a refused add is
# tried again only when Active is written true again, which the program
# never does, so a tray that appears later stays without the icon.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"

desk_start
desk_kill tint2
! tray_ready 2>/dev/null || fail "a tray is still there"

vox_start_bare traylessly
probe_start
presses_handled 1 2 3
dials "4567"
probe_stop "presses with no tray"

desk_launch tint2
tray_ready || fail "the tray did not come back"
sleep 3
! has_tray_icon "$vox_pid" || fail "the icon appeared in the later tray"
dials "89*#"
kill -TERM "$vox_pid"
vox_expect_exit_zero
