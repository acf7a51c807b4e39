# Typed digits, star and hash dial: what comes out of the speaker decodes as
# exactly what was typed.
source "$(dirname "$0")/../lib.sh"
vox_start typed
activate "$keypad_win"
rec_start typed
type_text "0123456789*#"
expect_dialled "0123456789*#" 2
kill -TERM "$vox_pid"
vox_expect_exit_zero
