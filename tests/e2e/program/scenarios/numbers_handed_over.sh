# Numbers given to a second start: with a copy running and its keypad hidden,
# `voxaline NUMBER` ends with 0 within a second and the running copy dials
# it; a tel: link's extension follows a pause of 2 s; a number that cannot be
# dialled ends with 2 naming the character, and nothing is heard; a tel: link
# opened with xdg-open, with the menu entry installed to a scratch prefix,
# dials. Both receivers hear every number.
source "$(dirname "$0")/../lib.sh"

vox_start running
activate "$keypad_win"
type_text h
wait_for 5 "the Hide key hid the window" hidden_to_tray "$keypad_win"

# second NAME ARGS...: a second start; sets second_rc and second_ms.
second() {
    local name=$1 start
    shift
    start=$(date +%s%N)
    second_rc=0
    "$VOX_PROGRAM" "$@" >"$VOX_OUT/$name.out" 2>"$VOX_OUT/$name.err" || second_rc=$?
    second_ms=$((($(date +%s%N) - start) / 1000000))
}

rec_start plain
second plain 555-0199
((second_rc == 0)) || fail "the second start ended with $second_rc: $(cat "$VOX_OUT/plain.err")"
((second_ms < 1000)) || fail "the second start took $second_ms ms"
expect_heard 5550199
wait_for 5 "the keypad comes forward" shown_off_taskbar "$keypad_win"
echo "second start with a number: $second_ms ms" >&2

rec_start tel
second tel 'tel:+1-555-0100;ext=7'
((second_rc == 0)) || fail "the tel: start ended with $second_rc: $(cat "$VOX_OUT/tel.err")"
expect_heard 00155501007 3
# The pause: from the end of the last tone of the number to the start of
# the extension's tone. The receiver takes each digit the same time after
# its tone starts, so the distance between the two is a tone (800 samples)
# and the pause.
pause_ms=$("$VOX_DECODER" --times "$rec_file" |
    awk 'NR == 10 { t = $2 } NR == 11 { printf "%d", ($2 - t - 800 / 11025) * 1000 }')
echo "pause before the extension: $pause_ms ms" >&2
((pause_ms >= 1800 && pause_ms <= 2200)) || fail "the pause before the extension was $pause_ms ms"

rec_start refused
second refused 12x4
((second_rc == 2)) || fail "a refused number ended with $second_rc"
grep -q '"x" at place 3' "$VOX_OUT/refused.err" || fail "the error does not name x: $(cat "$VOX_OUT/refused.err")"
sleep 1
got=$(rec_stop 0)
[[ -z $got ]] || fail "a refused number was heard: '$got'"
kill -0 "$vox_pid" || fail "the running copy ended"

# The menu entry, installed as a user installs it, opens tel: links.
prefix="$VOX_OUT/prefix"
rm -rf "$prefix"
cmake --install "$(dirname "$(dirname "$VOX_PROGRAM")")" --prefix "$prefix" >"$VOX_OUT/install.log" ||
    fail "cmake --install failed"
xdg() {
    env PATH="$prefix/bin:$PATH" XDG_DATA_HOME="$VOX_OUT/xdg-data" XDG_DATA_DIRS="$prefix/share" \
        XDG_CONFIG_HOME="$VOX_OUT/xdg-config" "$@"
}
xdg xdg-mime default org.example.voxaline.desktop x-scheme-handler/tel
[[ $(xdg xdg-mime query default x-scheme-handler/tel) == org.example.voxaline.desktop ]] ||
    fail "xdg-mime does not know the entry as the tel: handler"
rec_start xdg-open
xdg xdg-open tel:321 >"$VOX_OUT/xdg-open.out" 2>&1 || fail "xdg-open failed: $(cat "$VOX_OUT/xdg-open.out")"
expect_heard 321

kill -TERM "$vox_pid"
vox_expect_exit_zero
