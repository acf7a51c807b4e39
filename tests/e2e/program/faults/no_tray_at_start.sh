# No tray when the program starts: it still shows its keypad and dials, and
# a tray that appears later gets the icon within 2 s.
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
wait_for 3 "the icon is in the later tray" has_tray_icon "$vox_pid"
dials "89*#"
kill -TERM "$vox_pid"
vox_expect_exit_zero
