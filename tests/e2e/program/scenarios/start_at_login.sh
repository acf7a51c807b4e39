# Start at login: --autostart on writes an autostart entry that
# desktop-file-validate accepts and that names this program; a session's
# start, as an XDG autostart runner (dex) makes it, starts the program with
# its keypad shown; with "start hidden in the tray" set, such a start leaves
# the keypad in the tray, whose icon brings it back; --autostart off removes
# the entry, and the next session starts nothing. An entry that cannot be
# written ends --autostart with exit code 1.
source "$(dirname "$0")/../lib.sh"
export XDG_CONFIG_HOME="$VOX_OUT/config"
rm -rf "$XDG_CONFIG_HOME"
entry="$XDG_CONFIG_HOME/autostart/voxaline.desktop"

# An entry that cannot be written is an error, with exit code 1.
rc=0
XDG_CONFIG_HOME=/dev/null/config "$VOX_PROGRAM" --autostart on 2>"$VOX_OUT/unwritable.err" || rc=$?
((rc == 1)) && grep -q 'cannot' "$VOX_OUT/unwritable.err" ||
    fail "an unwritable entry ended with $rc: $(cat "$VOX_OUT/unwritable.err")"

"$VOX_PROGRAM" --autostart on >"$VOX_OUT/on.out" 2>&1 || fail "--autostart on: $(cat "$VOX_OUT/on.out")"
[[ -f $entry ]] || fail "no $entry"
desktop-file-validate "$entry" >"$VOX_OUT/validate.out" 2>&1 || fail "invalid entry: $(cat "$VOX_OUT/validate.out")"
! grep -qE 'error|warning' "$VOX_OUT/validate.out" || fail "entry: $(cat "$VOX_OUT/validate.out")"
grep -qxF "Exec=$(readlink -f "$VOX_PROGRAM") --at-login" "$entry" || fail "the entry runs: $(grep Exec "$entry")"

# started_here: the program started with this test's settings folder (other
# tests' copies run on this machine too; the runner leaves it to init, so it
# is no child of ours).
started_here() {
    local p
    for p in $(pgrep -x voxaline); do
        tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qxF "XDG_CONFIG_HOME=$XDG_CONFIG_HOME" &&
            { echo "$p"; return 0; }
    done
    return 1
}

# session_start NAME: runs the autostart entries as a session starts them
# (only the user's: the machine's own would start other programs) and waits
# for the program the runner started, with its icon in the tray.
session_start() {
    dex --autostart --wait --search-paths "$XDG_CONFIG_HOME/autostart" >"$VOX_OUT/$1.dex" 2>&1 &
    dex_pid=$!
    VOX_PIDS+=("$dex_pid")
    wait_for 10 "the session starts the program" started_here
    vox_pid=$(started_here)
    VOX_PIDS+=("$vox_pid")
    wait_for 20 "the program's keypad window exists" program_window "$vox_pid" Voxaline
    keypad_win=$(program_window "$vox_pid" Voxaline)
    wait_for 10 "the icon is in the tray" has_tray_icon "$vox_pid"
    tray_win=$(tray_icon "$vox_pid")
}
session_end() {
    kill -TERM "$vox_pid"
    wait_for 10 "the program ends" gone "$vox_pid"
    wait_for 10 "the autostart runner ends" gone "$dex_pid"
}

session_start shown
wait_for 10 "a start at login shows the keypad" shown_off_taskbar "$keypad_win"
session_end

mkdir -p "$XDG_CONFIG_HOME/voxaline"
printf '[startup]\nhidden=true\n' >"$XDG_CONFIG_HOME/voxaline/voxaline.conf"
session_start hidden
# The program looks for the tray a few times a second; give it a good while.
sleep 2
unmapped "$keypad_win" || fail "the keypad was shown though it starts hidden in the tray"
tray_double_click
wait_for 5 "the tray icon shows the keypad" shown_off_taskbar "$keypad_win"
session_end

"$VOX_PROGRAM" --autostart off >"$VOX_OUT/off.out" 2>&1 || fail "--autostart off: $(cat "$VOX_OUT/off.out")"
[[ ! -e $entry ]] || fail "--autostart off left $entry"
[[ -z $(dex --autostart --dry-run --search-paths "$XDG_CONFIG_HOME/autostart" 2>&1) ]] ||
    fail "the session still starts: $(dex --autostart --dry-run --search-paths "$XDG_CONFIG_HOME/autostart" 2>&1)"
