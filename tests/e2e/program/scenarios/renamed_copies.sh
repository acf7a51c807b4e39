# Copies under other file names, even ones that differ only in letter case,
# run side by side, each with its window and tray icon; a copy of the same
# file name in another folder is the same program and ends at once. The
# tray icon of a copy whose window is shown but behind another brings it to
# the front.
source "$(dirname "$0")/../lib.sh"
mkdir -p "$VOX_OUT/elsewhere"
cp "$VOX_PROGRAM" "$VOX_OUT/dialer"
cp "$VOX_PROGRAM" "$VOX_OUT/Voxaline"
cp "$VOX_PROGRAM" "$VOX_OUT/elsewhere/$(basename "$VOX_PROGRAM")"

vox_start first
first_pid=$vox_pid first_win=$keypad_win first_tray=$tray_win
VOX_PROGRAM=$VOX_OUT/elsewhere/$(basename "$VOX_PROGRAM") vox_launch same-name
vox_expect_exit_zero "$launched_pid"
others=()
for copy in dialer Voxaline; do
    VOX_PROGRAM=$VOX_OUT/$copy vox_start "$copy"
    [[ $keypad_win != "$first_win" ]] || fail "$copy showed no window of its own"
    others+=("$vox_pid")
done
# The last copy's window came up over the first's, at the same centred place.
shown_off_taskbar "$first_win" || fail "the first copy's window went"
is_active "$keypad_win" || fail "the newest copy's window is not active"
tray_win=$first_tray
tray_double_click
wait_for 5 "the first copy's window comes to the front" is_active "$first_win"
kill -TERM "$first_pid" "${others[@]}"
for pid in "$first_pid" "${others[@]}"; do vox_expect_exit_zero "$pid"; done
