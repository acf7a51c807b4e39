# `voxaline --unload` (the menu entry's "Unload Voxaline" action) ends the
# running copy as its tray menu's Unload does: with exit code 0, its tray
# icon gone, a hidden keypad never shown on the way, and with the About
# window open too; the command itself ends with 0 once the copy has ended.
# With no copy running it says so and ends with 0; beside a copy that does
# not answer (stopped) it says so and ends with 1. `--version` prints the
# version line.
source "$(dirname "$0")/../lib.sh"
unload_ended() { # WHAT: the command and the copy ended with 0, the icon with them
    vox_expect_exit_zero "$launched_pid"
    # The command returns once the copy has let go of its lock, the last
    # thing it does; the process itself may take a moment more to go (a
    # sanitizer's leak check at exit, say), but not the time of a start.
    wait_for 3 "the copy has gone, after --unload returned ($1)" gone "$vox_pid"
    vox_expect_exit_zero
    ! xwininfo -id "$tray_win" >/dev/null 2>&1 || fail "the tray icon outlived the program ($1)"
}

[[ $("$VOX_PROGRAM" --version) == "Voxaline  version 1.5  for Windows'95" ]] ||
    fail "--version printed '$("$VOX_PROGRAM" --version)'"

vox_menu_launch none unload
vox_expect_exit_zero "$launched_pid"
grep -q "Voxaline is not running" "$VOX_OUT/none.err" || fail "with no copy running --unload said: $(cat "$VOX_OUT/none.err")"

vox_start unload-hidden
activate "$keypad_win"
type_text h
wait_for 5 "the Hide key hid the window" hidden_to_tray "$keypad_win"
map_watch "$keypad_win"
vox_menu_launch unload-hidden unload
unload_ended "keypad hidden"
! was_mapped || fail "--unload showed the hidden keypad before ending"

vox_start unload-about
activate "$keypad_win"
type_text a
wait_for 5 "About is shown" viewable "$about_win"
"$VOX_PROGRAM" --unload >"$VOX_OUT/unload-about.out" 2>"$VOX_OUT/unload-about.err" &
launched_pid=$!
unload_ended "About open"

vox_start unload-stopped
kill -STOP "$vox_pid"
rc=0
"$VOX_PROGRAM" --unload 2>"$VOX_OUT/stopped.err" || rc=$?
kill -CONT "$vox_pid"
((rc == 1)) || fail "--unload beside a stopped copy ended with $rc"
grep -q "did not answer" "$VOX_OUT/stopped.err" || fail "--unload beside a stopped copy said: $(cat "$VOX_OUT/stopped.err")"
# The message it left reaches the copy once it runs again.
vox_expect_exit_zero
