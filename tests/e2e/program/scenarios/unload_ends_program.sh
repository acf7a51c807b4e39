# "&Unload Voxaline" in the tray menu ends the program with exit code 0 and
# takes its tray icon along: chosen by keyboard while the window is shown,
# clicked while the window is hidden (which it never shows again), and
# chosen while the About window is open.
source "$(dirname "$0")/../lib.sh"

unloads() { # WHAT: the program ends, its tray icon with it
    vox_expect_exit_zero
    ! xwininfo -id "$tray_win" >/dev/null 2>&1 || fail "the tray icon outlived the program ($1)"
}

vox_start unload-shown
tray_menu_open
press u
unloads "shown"

vox_start unload-hidden
activate "$keypad_win"
type_text h
wait_for 5 "the Hide key hid the window" hidden_to_tray "$keypad_win"
map_watch "$keypad_win"
tray_menu_open
tray_menu_click 3
unloads "hidden"
! was_mapped || fail "Unload showed the hidden window before ending"

vox_start unload-about
activate "$keypad_win"
type_text a
wait_for 5 "About is shown" viewable "$about_win"
tray_menu_open
press Down Down Return
unloads "About open"
