# `voxaline --wav FILE NUMBER` with no display and no audio server: the file
# holds the number's tones, which both receivers decode as the number, with
# the pauses as silence; "-" and /dev/stdout write the same bytes to standard
# output; a character device and a FIFO are written in place and stay what
# they are; a name that is not UTF-8 is used as given; a refused number ends
# with 2 and leaves no file (its line turned off by QT_LOGGING_RULES), an
# unwritable file with 1. A megabyte of number is refused in a line. Started to show its window with no display, the
# program ends with 1 and one line that says which displays it tried.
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
# The program's lines are Qt's logging: its rules turn them off.
rc=0
QT_LOGGING_RULES='voxaline.*=false' run 12x4 2>"$VOX_OUT/quiet.err" || rc=$?
((rc == 2)) && [[ ! -s $VOX_OUT/quiet.err ]] || fail "turned off, the refusal: exit $rc, $(cat "$VOX_OUT/quiet.err")"
rc=0
run --wav "$VOX_OUT/no/such/folder.wav" 1 2>"$VOX_OUT/unwritable.err" || rc=$?
((rc == 1)) && grep -q "^voxaline: Cannot write .*folder.wav: No such file or directory" \
    "$VOX_OUT/unwritable.err" || fail "an unwritable file: exit $rc, $(cat "$VOX_OUT/unwritable.err")"
[[ ! -e $VOX_OUT/no ]] || fail "an unwritable file left a folder"

# Standard output by its name, into a pipe.
got=$(run --wav /dev/stdout 1-800-FLOWERS | multimon /dev/stdin)
[[ $got == 18003569377 ]] || fail "multimon-ng heard '$got' from /dev/stdout"

# A FIFO with a reader gets the tones and stays a FIFO.
mkfifo "$VOX_OUT/fifo"
spandsp "$VOX_OUT/fifo" >"$VOX_OUT/fifo.heard" &
reader=$!
run --wav "$VOX_OUT/fifo" 555-0199 || fail "--wav FIFO ended with $?"
wait "$reader"
[[ $(cat "$VOX_OUT/fifo.heard") == 5550199 ]] || fail "the FIFO's reader heard '$(cat "$VOX_OUT/fifo.heard")'"
[[ -p $VOX_OUT/fifo ]] || fail "the FIFO was replaced"

# A character device of this folder's own (the numbers of /dev/null) stays
# a device; where none can be made or opened, a FIFO stands in.
if mknod "$VOX_OUT/device" c 1 3 2>/dev/null && : 2>/dev/null >"$VOX_OUT/device"; then
    run --wav "$VOX_OUT/device" 1 || fail "--wav DEVICE ended with $?"
    [[ -c $VOX_OUT/device ]] || fail "the device was replaced"
else
    echo "no device here (mknod refused, or no devices on this file system): a FIFO instead" >&2
    rm -f "$VOX_OUT/device" && mkfifo "$VOX_OUT/device"
    cat "$VOX_OUT/device" >/dev/null &
    run --wav "$VOX_OUT/device" 1 || fail "--wav FIFO ended with $?"
    wait
    [[ -p $VOX_OUT/device ]] || fail "the FIFO was replaced"
fi

# A name that is not UTF-8 is the file's name byte for byte.
name=$'\xff\xfe.wav'
run --wav "$VOX_OUT/$name" 1 || fail "--wav with a name that is not UTF-8 ended with $?"
[[ -f $VOX_OUT/$name ]] || fail "no file by the name given: $(ls "$VOX_OUT")"
[[ -z $(find "$VOX_OUT" -maxdepth 1 -name $'*\xef\xbf\xbd*') ]] || fail "a file named with U+FFFD"

# Eight arguments of 128 KiB: refused in one short line with the reason.
big=$(head -c 131071 /dev/zero | tr '\0' 5)
rc=0
run "$big" "$big" "$big" "$big" "$big" "$big" "$big" "$big" 2>"$VOX_OUT/big.err" || rc=$?
((rc == 2)) || fail "a megabyte of number ended with $rc"
(($(stat -c %s "$VOX_OUT/big.err") < 300)) || fail "the refusal of a megabyte has $(stat -c %s "$VOX_OUT/big.err") bytes"
grep -q '^voxaline: Cannot dial "5\{59\}…": The number has more than 128 keys.$' "$VOX_OUT/big.err" ||
    fail "the refusal of a megabyte: $(cat "$VOX_OUT/big.err")"

# No display at all, or one that does not answer: exit 1 and one line.
for display in "" :4711; do
    rc=0
    shown=(-u DISPLAY)
    [[ -z $display ]] || shown=("DISPLAY=$display")
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u PULSE_SERVER "${shown[@]}" XDG_RUNTIME_DIR="$VOX_OUT" \
        XDG_CONFIG_HOME="$VOX_OUT/config" "$VOX_PROGRAM" 123 2>"$VOX_OUT/nodisplay.err" || rc=$?
    ((rc == 1)) || fail "with DISPLAY '$display' the program ended with $rc: $(cat "$VOX_OUT/nodisplay.err")"
    [[ $(wc -l <"$VOX_OUT/nodisplay.err") == 1 ]] && grep -q "DISPLAY.*WAYLAND_DISPLAY" "$VOX_OUT/nodisplay.err" ||
        fail "with DISPLAY '$display' stderr was: $(cat "$VOX_OUT/nodisplay.err")"
done
echo "ok"
