# A desktop whose sound server is PipeWire (pipewire-pulse and wireplumber,
# the graph at its own 48 kHz): typed digits are heard, exactly, by both
# receivers, and the program ends cleanly.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../faults/common.bash"

VOX_SESSION_AUDIO=pipewire desk_start
pactl info | grep -q "on PipeWire" || fail "the desktop's sound server is not PipeWire"
vox_start pipewire
activate "$keypad_win"
for digits in "555*#0" "1234567890"; do
    rec_start "heard.${digits//[*#]/x}"
    type_text "$digits"
    expect_heard "$digits" 2
done
kill -TERM "$vox_pid"
vox_expect_exit_zero
