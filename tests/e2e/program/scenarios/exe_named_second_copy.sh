# A program file named like "Voxaline.EXE": a second start of it finds the
# first copy's window titled "Voxaline", retitles it "Already Loaded" and ends
# with exit code 0; the window keeps that title, also after it is hidden and
# shown again, and the first copy's hidden windows stay hidden.
source "$(dirname "$0")/../lib.sh"
cp "$VOX_PROGRAM" "$VOX_OUT/Voxaline.EXE"
VOX_PROGRAM=$VOX_OUT/Voxaline.EXE
vox_start first
app_win=$(for w in $(own_outer_windows "$vox_pid"); do
    # (The tray icon is named after the program too.)
    [[ $(window_title "$w") == Voxaline && $w != "$keypad_win" && $w != "$tray_win" ]] && echo "$w"
done || true)
[[ -n $app_win ]] || fail "the first copy has no application window"
vox_launch second
vox_expect_exit_zero "$launched_pid"
[[ $(window_title "$keypad_win") == "Already Loaded" ]] ||
    fail "the first copy's window is titled '$(window_title "$keypad_win")'"
shown_off_taskbar "$keypad_win" || fail "the retitled window was hidden"
for w in $app_win $about_win; do unmapped "$w" || fail "a hidden window of the first copy was shown"; done

activate "$keypad_win"
type_text h
wait_for 5 "the Hide key hid the window" hidden_to_tray "$keypad_win"
tray_double_click
wait_for 5 "the tray icon brought the window back" shown_off_taskbar "$keypad_win"
[[ $(window_title "$keypad_win") == "Already Loaded" ]] || fail "the old title came back"
kill -TERM "$vox_pid"
vox_expect_exit_zero
