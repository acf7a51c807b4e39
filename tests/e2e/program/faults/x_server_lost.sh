# The X server goes away under the running program: it must end, not hang.
# Qt's X11 platform plugin ends the process itself when it finds the
# connection broken, with exit code 1 and without returning to the program's
# message loop, so the program's exit list does not run; that code and the
# plugin's message are what this checks.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"

desk_start
vox_start orphaned
dials "12"
desk_kill Xvfb
wait_for 10 "the program ends once its X server is gone" gone "$vox_pid"
rc=0
wait "$vox_pid" || rc=$?
echo "exit code $rc; last words: $(tail -n 2 "$VOX_OUT/orphaned.err" | tr '\n' ' ')"
((rc < 128)) || fail "the program died of signal $((rc - 128))"
((rc == 1)) || fail "exit code $rc, expected the plugin's 1"
grep -q "X11 connection broke" "$VOX_OUT/orphaned.err" || fail "no word of the lost connection"
