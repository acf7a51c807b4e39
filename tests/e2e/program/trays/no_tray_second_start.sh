# With no tray at all, the close box or the Hide key would lose the keypad
# for good: starting the program again shows it, in front, and the second
# copy ends with exit code 0. A shown keypad behind another window comes to
# the front with the focus. A running copy that is stopped (SIGSTOP) does
# not hold up a second start: it ends with 0 within 1 s and shows nothing.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../faults/common.bash"

VOX_SESSION_TRAY=none desk_start
vox_start_bare first
activate "$keypad_win"
type_text h
wait_for 5 "the Hide key hid the window" hidden_to_tray "$keypad_win"
vox_launch again
vox_expect_exit_zero "$launched_pid"
wait_for 5 "the second start showed the keypad" shown_off_taskbar "$keypad_win"
wait_for 5 "the keypad is active" is_active "$keypad_win"

# Another program's window (a copy under another file name) over it.
first_pid=$vox_pid first_win=$keypad_win
cp "$VOX_PROGRAM" "$VOX_OUT/dialer"
VOX_PROGRAM=$VOX_OUT/dialer vox_start_bare other
other_pid=$vox_pid
wait_for 5 "the other window is active" is_active "$keypad_win"
vox_launch to-front
vox_expect_exit_zero "$launched_pid"
wait_for 5 "the running copy's keypad came to the front with the focus" is_active "$first_win"
kill -TERM "$other_pid"
vox_expect_exit_zero "$other_pid"
vox_pid=$first_pid keypad_win=$first_win

kill -STOP "$vox_pid"
FAULT_CLEANUPS+=("kill -CONT $vox_pid 2>/dev/null")
screen_watch
start=$(date +%s%N)
vox_launch while-stopped
wait_for 5 "the second start ends" gone "$launched_pid"
took_ms=$((($(date +%s%N) - start) / 1000000))
rc=0
wait "$launched_pid" || rc=$?
screen_watch_stop
echo "second start beside a stopped copy: ${took_ms} ms, exit code $rc"
((rc == 0)) || fail "exit code $rc"
# A sanitized build starts a process about twice as slowly as the user's.
limit_ms=1000
[[ ${VOX_SANITIZED:-0} == 1 ]] && limit_ms=2000
((took_ms < limit_ms)) || fail "the second start took $took_ms ms"
! screen_changed || fail "the second start showed something"
kill -CONT "$vox_pid"
kill -TERM "$vox_pid"
vox_expect_exit_zero
