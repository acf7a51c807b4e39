# No audio server when the program starts: the keys still run their handlers
# and the window keeps answering; once a server appears, the next presses
# are heard without a restart of the program.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"

pulse_address_only
vox_start silent
probe_start
presses_handled 1 5 9 0 numbersign
probe_stop "presses with no audio server"

pulse_start
probe_start
dials "2580*#"
probe_stop "presses once the server is there"
kill -TERM "$vox_pid"
vox_expect_exit_zero
