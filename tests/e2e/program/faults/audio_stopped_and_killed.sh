# The audio server stops in the middle of a tone, goes on again, then is
# killed in the middle of a tone and started again. Through all of it every
# press runs its handler and the window keeps answering; sound comes back by
# itself each time the server does.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"

pulse_start
vox_start faulty
dials "147"

# Mid-tone: a press, and the server stops before its tone is over.
probe_start
activate "$keypad_win"
press 8
sleep 0.03
pulse_signal STOP
presses_handled 3 6 9
probe_stop "presses with the audio server stopped"
pulse_signal CONT
dials "0369#"

probe_start
activate "$keypad_win"
press 2
sleep 0.03
pulse_kill
presses_handled 4 asterisk 7
probe_stop "presses with the audio server killed"

pulse_start
probe_start
dials "1*2#3"
probe_stop "presses once the server is back"
kill -TERM "$vox_pid"
vox_expect_exit_zero
