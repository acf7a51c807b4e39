# One copy per user and program file name: a second start ends with exit
# code 0 before it shows a window or a tray icon, and leaves the first copy's
# window where and as it was; once the first copy is killed, the next start
# is a first copy again; of ten simultaneous starts exactly one stays.
source "$(dirname "$0")/../lib.sh"

vox_start first
xdotool windowmove --sync "$keypad_win" 200 150
wait_for 5 "the window is moved" in_client_list "$keypad_win"
activate "$keypad_win"
first_win=$keypad_win
looks() { echo "$(frame_origin "$first_win") $(window_title "$first_win") $(active_window)"; }
before=$(looks)
screen_watch
vox_launch second
vox_expect_exit_zero "$launched_pid"
screen_watch_stop
! screen_changed || fail "the second start showed something: $(grep -E '^(Map|Reparent)Notify' "$screen_log" | head -n 1)"
shown_off_taskbar "$first_win" || fail "the first copy's window was hidden"
[[ $(looks) == "$before" ]] || fail "the first copy's window changed: '$before' became '$(looks)'"
has_tray_icon "$vox_pid" || fail "the first copy lost its tray icon"

# A copy killed outright leaves nothing behind that stops the next start.
kill -9 "$vox_pid"
wait_for 5 "the first copy is gone" gone "$vox_pid"
vox_start after-kill
kill -9 "$vox_pid"
wait_for 5 "the copy is gone" gone "$vox_pid"

starts=()
for i in $(seq 10); do
    vox_launch "together-$i"
    starts+=("$launched_pid")
done
alive() { # PID...: prints those still running
    local pid
    for pid; do kill -0 "$pid" 2>/dev/null && echo "$pid"; done
    return 0
}
one_alive() { [[ $(alive "$@" | wc -l) == 1 ]]; }
wait_for 60 "one of the ten starts is left" one_alive "${starts[@]}"
vox_pid=$(alive "${starts[@]}")
for pid in "${starts[@]}"; do
    [[ $pid == "$vox_pid" ]] && continue
    vox_expect_exit_zero "$pid"
done
wait_for 20 "the one left shows its window" program_window "$vox_pid" Voxaline
keypad_win=$(program_window "$vox_pid" Voxaline)
wait_for 10 "its window is shown" shown_off_taskbar "$keypad_win"
kill -TERM "$vox_pid"
vox_expect_exit_zero
