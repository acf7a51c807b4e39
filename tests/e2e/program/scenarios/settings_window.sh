# The settings window driven by keys alone: Ctrl+, in the keypad opens it, a
# window of the program's (transient for the keypad, off the taskbar, active);
# its fields are reached by their mnemonics; Play dials the test number with
# what is chosen, heard by both receivers; Save writes the settings file and
# the keypad plays with them. Escape closes it without saving, and a second
# start with --settings opens it in the running copy, also while the keypad
# is hidden.
source "$(dirname "$0")/../lib.sh"

export XDG_CONFIG_HOME=$VOX_OUT/config
conf=$XDG_CONFIG_HOME/voxaline/voxaline.conf
rm -rf "$XDG_CONFIG_HOME"
mkdir -p "$(dirname "$conf")"
printf '[dialling]\ninternationalPrefix=011\n' >"$conf"

settings_shown() { settings_win=$(program_window "$vox_pid" "Voxaline Settings") && shown_off_taskbar "$settings_win"; }
settings_hidden() { ! viewable "$settings_win"; }
key() { xdotool key --clearmodifiers --delay 60 "$@"; }

vox_start settings
activate "$keypad_win"
key ctrl+comma
wait_for 10 "the settings window is shown off the taskbar" settings_shown
[[ $(xprop -id "$settings_win" WM_TRANSIENT_FOR | awk '{print $NF}') == $(printf '0x%x' "$keypad_win") ]] ||
    fail "the settings window is not transient for the keypad: $(xprop -id "$settings_win" WM_TRANSIENT_FOR)"
wait_for 5 "the settings window is active" is_active "$settings_win"

# Standard tones at -12 dBFS, 100 ms long and 120 ms apart, on the sink named.
key alt+t Down
key alt+l ctrl+a && type_text -12
key alt+n ctrl+a && type_text 100
key alt+u ctrl+a && type_text 120
key alt+o Down
rec_start play
key alt+p
expect_heard 123456789*0# 1
[[ $(grep -c '^set=' "$conf" || true) == 0 ]] || fail "Play wrote the settings file"

key alt+s
wait_for 5 "Save closes the settings window" settings_hidden
for line in set=standard level=-12 twist=0 toneMs=100 pauseMs=120 output=vox internationalPrefix=011; do
    grep -qx "$line" "$conf" || fail "the settings file lacks $line: $(cat "$conf")"
done
activate "$keypad_win"
rec_start saved
type_text 50
expect_heard 50

# Escape: closed, nothing written.
key ctrl+comma
wait_for 10 "the settings window is shown again" settings_shown
cp "$conf" "$VOX_OUT/before-escape.conf"
wait_for 5 "the settings window is active" is_active "$settings_win"
key alt+t Up Escape
wait_for 5 "Escape closes the settings window" settings_hidden
cmp -s "$conf" "$VOX_OUT/before-escape.conf" || fail "Escape changed the settings file"

# A second start opens it in the running copy and ends, the keypad hidden in
# the tray or not.
activate "$keypad_win"
type_text h
wait_for 5 "the Hide key hid the keypad" hidden_to_tray "$keypad_win"
"$VOX_PROGRAM" --settings >"$VOX_OUT/second.out" 2>&1 || fail "voxaline --settings failed: $(cat "$VOX_OUT/second.out")"
wait_for 10 "the second start opened the settings window" settings_shown
wait_for 5 "the settings window is active" is_active "$settings_win"
key Escape
wait_for 5 "Escape closes the settings window" settings_hidden
kill -TERM "$vox_pid"
vox_expect_exit_zero
