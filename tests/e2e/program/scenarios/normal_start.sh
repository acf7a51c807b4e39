# A normal start shows one window, the keypad, centred on the screen, of
# fixed size, active, off the taskbar, with the program icon, its icon in
# the tray; the About window exists but stays hidden. Leaves screenshots of
# the keypad window and of the tray with its icon.
source "$(dirname "$0")/../lib.sh"
vox_start start
[[ $(windows_of "$vox_pid") == "$(hex "$keypad_win")" ]] ||
    fail "windows on the screen: $(windows_of "$vox_pid" | tr '\n' ' ')"
{ [[ -n $about_win ]] && unmapped "$about_win"; } || fail "the About window is not there, hidden"
wait_for 5 "the keypad window is active" is_active "$keypad_win"

read -r _ _ w h < <(geometry "$keypad_win")
((w == 145 && h == 265)) || fail "client area ${w}x$h, not 145x265"
hints=$(xprop -id "$keypad_win" WM_NORMAL_HINTS)
grep -q 'minimum size: 145 by 265' <<<"$hints" && grep -q 'maximum size: 145 by 265' <<<"$hints" ||
    fail "resizable: $hints"
read -r fx fy < <(frame_origin "$keypad_win")
read -r l r t b < <(xprop -id "$keypad_win" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
read -r _ sh < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
frame_centred "$keypad_win" || fail "not centred: the frame stands at $fx,$fy"
has_icon "$keypad_win" "32 x 32" || fail "not the program icon"

# What it looks like.
import -window root "$VOX_OUT/screen.png"
convert "$VOX_OUT/screen.png" -crop "$((w + l + r))x$((h + t + b))+$fx+$fy" +repage "$VOX_OUT/keypad.png"
read -r tx _ < <(geometry "$tray_win")
convert "$VOX_OUT/screen.png" -crop "120x32+$((tx - 48))+$((sh - 32))" +repage -scale 300% "$VOX_OUT/tray.png"
kill -TERM "$vox_pid"
vox_expect_exit_zero
