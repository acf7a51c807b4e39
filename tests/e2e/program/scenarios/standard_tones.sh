# The standard tones, at the tone length and pause between tones the user
# chose in the settings file and then for one run on the command line: a
# number handed to the running copy is heard by both receivers as dialled,
# and in the recording each tone and each silence between two tones is as
# long as chosen.
source "$(dirname "$0")/../lib.sh"

export XDG_CONFIG_HOME=$VOX_OUT/config
mkdir -p "$XDG_CONFIG_HOME/voxaline"
printf '[tones]\nset=standard\nlevel=-12\ntoneMs=120\npauseMs=150\n' \
    >"$XDG_CONFIG_HOME/voxaline/voxaline.conf"

# The recorder asks the sink for 2 ms: a sink that renders ahead rewinds to
# start a tone at once, and the monitor misses what it had rendered of the
# silence there, a few ms of the tone's head at a longer latency.
export REC_LATENCY_MS=2
# stretches RAWFILE: the sounding stretches of a recording (8-bit unsigned,
# 11025 Hz), a line each: its length and the silence before it, in ms ("-"
# for the first); a dip of under 2 ms does not split a stretch (a tone
# crosses its zero line).
stretches() {
    od -An -v -tu1 -w1 "$1" | awk '
        function put() { printf "%.1f %s\n", (last + 1 - begin) / 11.025, gap }
        { s = $1 - 128; if (s < 0) s = -s }
        s > 2 {
            if (!on || n - last > 22) {
                if (on) { put(); gap = sprintf("%.1f", (n - last - 1) / 11.025) } else gap = "-"
                on = 1; begin = n
            }
            last = n
        }
        { n++ }
        END { if (on) put() }'
}
# expect_lengths TONE_MS PAUSE_MS COUNT: the recording holds COUNT tones of
# TONE_MS with PAUSE_MS of silence between them. A tone may seem up to 5 ms
# shorter (its rise is below the threshold for a moment, and the monitor may
# miss a little of its head), the silence no shorter than chosen and at most
# 25 ms longer (the end of a sound is known to a few milliseconds).
expect_lengths() {
    local found
    found=$(stretches "$rec_file")
    echo "stretches (ms, length and silence before):" $found >&2
    (($(wc -l <<<"$found") == $3)) || fail "$(wc -l <<<"$found") stretches, expected $3: $found"
    awk -v tone="$1" -v pause="$2" '
        $1 < tone - 5 || $1 > tone + 2 { print "a tone of " $1 " ms"; exit 1 }
        NR > 1 && ($2 < pause - 1 || $2 > pause + 25) { print "a silence of " $2 " ms"; exit 1 }' \
        <<<"$found" || fail "not $1 ms tones $2 ms apart: $found"
}

vox_start standard
[[ ! -s $VOX_OUT/standard.err ]] || fail "the settings were refused: $(cat "$VOX_OUT/standard.err")"
rec_start handed
"$VOX_PROGRAM" '19*0#' >"$VOX_OUT/second.out" 2>&1 || fail "the second start failed: $(cat "$VOX_OUT/second.out")"
expect_heard '19*0#'
expect_lengths 120 150 5
kill -TERM "$vox_pid"
vox_expect_exit_zero

# The options over the file, for the run they start.
vox_start options --tone-ms 60 --pause-ms 300 --level -20
activate "$keypad_win"
rec_start typed
type_text 2580
expect_heard 2580
expect_lengths 60 300 4
kill -TERM "$vox_pid"
vox_expect_exit_zero
