# `voxaline --wav FILE NUMBER` with no display and no audio server: the file
# holds the number's tones, which both receivers decode as the number, with
# the pauses as silence; "-" writes the same bytes to standard output; a
# refused number or an unwritable file ends with 2 and leaves no file.
# Environment: VOX_PROGRAM, VOX_DECODER (spandsp's receiver, raw u8 mono
# 11025 Hz in), VOX_OUT (a folder for the files).
set -euo pipefail
: "${VOX_PROGRAM:?}" "${VOX_DECODER:?}" "${VOX_OUT:?}"
rm -rf "$VOX_OUT" && mkdir -p "$VOX_OUT"
fail() { echo "FAIL: $*" >&2; exit 1; }
# Nothing to show a window on or play through: a program that tried would fail.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u PULSE_SERVER QT_QPA_PLATFORM=xcb \
        XDG_RUNTIME_DIR="$VOX_OUT" XDG_CONFIG_HOME="$VOX_OUT/config" "$VOX_PROGRAM" "$@"; }
multimon() { multimon-ng -q -c -a DTMF -t wav "$1" 2>/dev/null | sed -n 's/^DTMF: //p' | tr -d '\n'; }
# The samples after the 44-byte header, for spandsp's receiver.
spandsp() { tail -c +45 "$1" | "$VOX_DECODER"; }

rc=0
run --wav - 1-800-FLOWERS >"$VOX_OUT/stdout.wav" 2>"$VOX_OUT/stdout.err" || rc=$?
((rc == 0)) || fail "--wav - ended with $rc: $(cat "$VOX_OUT/stdout.err")"
[[ ! -s $VOX_OUT/stdout.err ]] || fail "--wav - wrote to stderr: $(cat "$VOX_OUT/stdout.err")"
got=$(run --wav - 1-800-FLOWERS | multimon /dev/stdin)
[[ $got == 18003569377 ]] || fail "multimon-ng heard '$got' from standard output"
got=$(spandsp "$VOX_OUT/stdout.wav")
[[ $got == 18003569377 ]] || fail "spandsp heard '$got'"

run --wav "$VOX_OUT/file.wav" 1-800-FLOWERS || fail "--wav FILE ended with $?"
cmp -s "$VOX_OUT/file.wav" "$VOX_OUT/stdout.wav" || fail "the file differs from standard output"

# Equal digits stay apart; a pause is 2 s of silence between the tones.
run --wav "$VOX_OUT/pause.wav" '55,5#' || fail "--wav with a pause ended with $?"
[[ $(multimon "$VOX_OUT/pause.wav") == 555# ]] || fail "multimon-ng heard '$(multimon "$VOX_OUT/pause.wav")'"
[[ $(spandsp "$VOX_OUT/pause.wav") == 555# ]] || fail "spandsp heard '$(spandsp "$VOX_OUT/pause.wav")'"
# 4 tones of 800 samples, 2 gaps of 55 ms (606 samples) and a pause of 2 s.
size=$(stat -c %s "$VOX_OUT/pause.wav")
((size == 44 + 4 * 800 + 2 * 606 + 22050)) || fail "the file with a pause has $size bytes"

# The standard tones, 16-bit, at the length and pause asked: 4 tones of 1103
# frames (100 ms), 2 gaps of 882 (80 ms) and the pause; both receivers hear
# them (spandsp's from the same samples as 8-bit).
run --wav "$VOX_OUT/standard.wav" --tones standard --tone-ms 100 --pause-ms 80 '55,5#' ||
    fail "--wav with standard tones ended with $?"
size=$(stat -c %s "$VOX_OUT/standard.wav")
((size == 44 + 2 * (4 * 1103 + 2 * 882 + 22050))) || fail "the file of standard tones has $size bytes"
[[ $(multimon "$VOX_OUT/standard.wav") == 555# ]] || fail "multimon-ng heard '$(multimon "$VOX_OUT/standard.wav")' in the standard tones"
got=$(sox "$VOX_OUT/standard.wav" -t raw -e unsigned -b 8 - | "$VOX_DECODER")
[[ $got == 555# ]] || fail "spandsp heard '$got' in the standard tones"

# A leading "+" dials the user's international prefix (00 unless set).
[[ $(run --wav - +1 | multimon /dev/stdin) == 001 ]] || fail "+1 without a setting is not 001"
mkdir -p "$VOX_OUT/config/voxaline"
printf '[dialling]\ninternationalPrefix=011\n' >"$VOX_OUT/config/voxaline/voxaline.conf"
[[ $(run --wav - +1 | multimon /dev/stdin) == 0111 ]] || fail "+1 with the prefix 011 is not 0111"
printf '[dialling]\ninternationalPrefix=0x\n' >"$VOX_OUT/config/voxaline/voxaline.conf"
rc=0
run --wav - +1 >/dev/null 2>"$VOX_OUT/prefix.err" || rc=$?
((rc == 2)) && grep -q 'international prefix "0x"' "$VOX_OUT/prefix.err" ||
    fail "a prefix that cannot be dialled: exit $rc, $(cat "$VOX_OUT/prefix.err")"
rm -r "$VOX_OUT/config"

for args in "12x4" "--wav" "--bogus 1"; do
    rc=0
    # shellcheck disable=SC2086 # the arguments are words on purpose
    run --wav "$VOX_OUT/refused.wav" $args 2>"$VOX_OUT/refused-${args%% *}.err" || rc=$?
    ((rc == 2)) || fail "'$args' ended with $rc"
    [[ ! -e $VOX_OUT/refused.wav ]] || fail "'$args' left a file"
done
grep -q '"x" at place 3' "$VOX_OUT/refused-12x4.err" || fail "the refusal does not name x"
rc=0
run --wav "$VOX_OUT/no/such/folder.wav" 1 2>/dev/null || rc=$?
((rc == 2)) || fail "an unwritable file ended with $rc"
echo "ok"
