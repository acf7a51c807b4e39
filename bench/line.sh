#!/usr/bin/env bash
# What a telephone hears of the keypad's tones held to its microphone: the
# tone sets, each key four times (48 digits, 72.6 ms tones 55 ms apart), through
# a simulated handset and line, decoded by the two receivers.
#
#   recorded   the keys' own clips (voxaline --wav)
#   standard   the standard tones at their defaults (voxaline --wav --tones standard)
#   reference  equal-level sines made by sox's synth, at the standard tones'
#              default level (-9 dBFS a tone) and timing
#
# The line: the sound resampled to 8000 Hz, band-limited to 300-3400 Hz and
# carried as G.711 mu-law, 16-bit samples at 8000 Hz into spandsp's receiver
# (dtmf_decode --s16) and multimon-ng. The conditions, one at a time: a small
# loudspeaker (high-pass at 700 Hz), 18 dB of loss, white noise in the band at
# 9 dB SNR (of the tones' mean power), a bright speaker (treble +2 dB, sox's
# shelf at 1 kHz, between the rows and the columns, so that it tilts the
# pairs), the sound card's clock 1 % fast (speed 1.01). Then the margins, for
# 48 of 48 by spandsp: the most loss and the least SNR (1 dB steps; 48 of 48
# with each of three stretches of noise), and the window of treble gain (the
# same shelf, 1 dB steps) in which every digit still decodes. Last, each set's levels and twist per key before the line.
# Prints figures, asserts nothing.
#
# Usage: bench/line.sh [BUILD_DIR]   (default build/ci)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/ci}
if [[ ! -f $build/build.ninja ]]; then
    [[ $build == build/ci ]] || { echo "line.sh: no build in $build" >&2; exit 2; }
    cmake --preset ci >/dev/null
fi
cmake --build "$build" --target voxaline dtmf_decode >/dev/null
program=$build/app/voxaline
decoder=$build/tests/e2e/audio/dtmf_decode

work=$(mktemp -d "${TMPDIR:-/tmp}/voxaline-line.XXXXXX")
trap 'rm -rf "$work"' EXIT
# No settings of the user's: each set at its defaults.
export XDG_CONFIG_HOME=$work/config
keys='123456789*0#'
number=$keys$keys$keys$keys
sets=(recorded standard reference)
raw8k=(-t raw -r 8000 -e signed -b 16 -c 1)
# Where the treble shelf of a bright speaker turns (Hz).
tilt_at=1000
# Clipping is part of a condition (a gain, a shelf): sox says nothing of it.
sox() { command sox -V1 "$@"; }

# The sets as WAV files at 11025 Hz; each key alone too, for its levels.
"$program" --wav "$work/recorded.wav" "$number"
"$program" --wav "$work/standard.wav" --tones standard "$number"
frequencies() { # KEY: its row and column in Hz
    local i=${keys%%"$1"*}
    i=${#i}
    echo "$(cut -d' ' -f$((i / 3 + 1)) <<<'697 770 852 941') $(cut -d' ' -f$((i % 3 + 1)) <<<'1209 1336 1477')"
}
for ((i = 0; i < 12; i++)); do
    k=${keys:i:1}
    read -r low high < <(frequencies "$k")
    "$program" --wav "$work/recorded.$i.wav" "$k"
    "$program" --wav "$work/standard.$i.wav" --tones standard "$k"
    # A synth sine peaks at full scale.
    sox -D -r 11025 -n -b 16 -e signed -c 1 "$work/low.wav" synth 800s sine "$low" gain -9
    sox -D -r 11025 -n -b 16 -e signed -c 1 "$work/high.wav" synth 800s sine "$high" gain -9
    sox -D -m -v 1 "$work/low.wav" -v 1 "$work/high.wav" "$work/reference.$i.wav"
done
sox -D -r 11025 -n -b 16 -e signed -c 1 "$work/gap.wav" trim 0 606s
parts=()
for ((n = 0; n < 48; n++)); do
    ((n == 0)) || parts+=("$work/gap.wav")
    parts+=("$work/reference.$((n % 12)).wav")
done
sox -D "${parts[@]}" "$work/reference.wav"

# The tones' mean power in the band, over their own length (48 x 581 samples).
tone_power() { od -An -v -td2 -w2 "$1" | awk '{ p += $1 * $1 } END { printf "%.6g", p / (48 * 581) }'; }
# Band-limited white noise, the same on every run: three stretches as long
# as a recording, for three tries at each SNR of the margin.
sox -D -R -r 8000 -n "${raw8k[@]}" "$work/noise.raw" synth 21 whitenoise sinc 300-3400 gain -10
noise_power=$(od -An -v -td2 -w2 "$work/noise.raw" | awk '{ p += $1 * $1; n++ } END { printf "%.6g", p / n }')
for k in 0 1 2; do sox -D "${raw8k[@]}" "$work/noise.raw" "${raw8k[@]}" "$work/noise.$k.raw" trim $((7 * k)) 7; done
noise_try=0

# line SET CONDITION VALUE: the set through the handset and line into
# $work/line.raw.
line() {
    local before=() after=()
    case $2 in
    clean) ;;
    highpass) before=(highpass "$3") ;;
    treble) before=(treble "$3" "$tilt_at") ;;
    speed) before=(speed "$3") ;;
    loss) after=(gain "-$3") ;;
    noise) ;;
    esac
    sox -D "$work/$1.wav" "${raw8k[@]}" "$work/band.raw" "${before[@]}" rate -v 8000 \
        sinc 300-3400 "${after[@]}" 2>/dev/null
    if [[ $2 == noise ]]; then
        local gain
        gain=$(awk -v s="$(tone_power "$work/band.raw")" -v n="$noise_power" -v snr="$3" \
            'BEGIN { printf "%.6f", sqrt(s / 10 ^ (snr / 10) / n) }')
        sox -D -m -v 1 "${raw8k[@]}" "$work/band.raw" -v "$gain" "${raw8k[@]}" \
            "$work/noise.$noise_try.raw" "${raw8k[@]}" "$work/noisy.raw" \
            trim 0 "$(($(stat -c %s "$work/band.raw") / 2))s"
        mv "$work/noisy.raw" "$work/band.raw"
    fi
    sox -D "${raw8k[@]}" "$work/band.raw" -t raw -r 8000 -e mu-law -b 8 -c 1 "$work/line.ul"
    sox -D -t raw -r 8000 -e mu-law -b 8 -c 1 "$work/line.ul" "${raw8k[@]}" "$work/line.raw"
}
# right DIGITS: how many of the number's digits were heard, in order (the
# longest common subsequence).
right() {
    awk -v a="$number" -v b="$1" 'BEGIN {
        n = length(a); m = length(b)
        for (j = 0; j <= m; j++) prev[j] = 0
        for (i = 1; i <= n; i++) {
            cur[0] = 0
            for (j = 1; j <= m; j++)
                cur[j] = substr(a, i, 1) == substr(b, j, 1) ? prev[j - 1] + 1 : (prev[j] > cur[j - 1] ? prev[j] : cur[j - 1])
            for (j = 0; j <= m; j++) prev[j] = cur[j]
        }
        print prev[m]
    }'
}
spandsp() { right "$("$decoder" --s16 "$work/line.raw")"; }
multimon() {
    right "$(sox -D "${raw8k[@]}" "$work/line.raw" -t raw -r 22050 -e signed -b 16 -c 1 - |
        multimon-ng -q -c -a DTMF -t raw - 2>/dev/null | sed -n 's/^DTMF: //p' | tr -d '\n')"
}
# decodes SET CONDITION VALUE: 48 of 48 by spandsp; with noise, in each of
# the three tries.
decodes() {
    local tries=0
    [[ $2 == noise ]] && tries=2
    for noise_try in $(seq 0 $tries); do
        line "$@" && (($(spandsp) == 48)) || { noise_try=0; return 1; }
    done
    noise_try=0
}

printf '%-36s' "digits of 48 (spandsp/multimon-ng)"
printf '%-16s' "${sets[@]}"
echo
for condition in "clean 0" "highpass 700" "loss 18" "noise 9" "treble 2" "speed 1.01"; do
    read -r name value <<<"$condition"
    case $name in
    clean) label="clean line" ;;
    highpass) label="high-pass at $value Hz" ;;
    loss) label="$value dB of loss" ;;
    noise) label="noise at $value dB SNR" ;;
    treble) label="treble +$value dB" ;;
    speed) label="clock +1 %" ;;
    esac
    printf '%-36s' "$label"
    for set in "${sets[@]}"; do
        line "$set" "$name" "$value"
        printf '%-16s' "$(spandsp)/$(multimon)"
    done
    echo
done

echo
echo "margins, 48 of 48 by spandsp"
printf '%-36s' ""
printf '%-16s' "${sets[@]}"
echo
printf '%-36s' "most loss (dB)"
for set in "${sets[@]}"; do
    loss=-1
    for ((l = 0; l <= 50; l++)); do decodes "$set" loss "$l" || break; loss=$l; done
    printf '%-16s' "$loss"
done
echo
printf '%-36s' "least SNR (dB)"
for set in "${sets[@]}"; do
    snr=none
    for ((s = 40; s >= -10; s--)); do decodes "$set" noise "$s" || break; snr=$s; done
    printf '%-16s' "$snr"
done
echo
# tilt GAIN: what the shelf at that gain adds to the twist of the outer keys.
tilt() {
    local f l=()
    for f in 697 1477; do
        sox -D -r 8000 -n "${raw8k[@]}" "$work/sine.raw" synth 1 sine "$f" gain -20
        l+=("$(sox -D "${raw8k[@]}" "$work/sine.raw" -n treble "$1" "$tilt_at" stats 2>&1 |
            awk '/RMS lev dB/ { print $4 }')")
    done
    awk -v a="${l[0]}" -v b="${l[1]}" 'BEGIN { printf "%+.1f", b - a }'
}
windows=()
printf '%-36s' "treble window (dB)"
for set in "${sets[@]}"; do
    up=none down=none
    for ((g = 0; g <= 40; g++)); do decodes "$set" treble "$g" || break; up=$g; done
    for ((g = 0; g >= -40; g--)); do decodes "$set" treble "$g" || break; down=$g; done
    if [[ $up == none ]]; then
        printf '%-16s' none
    else
        ((down > -40)) || down="<=-40"
        printf '%-16s' "$down to +$up"
        windows+=("$set $(tilt "${down#<=}") to $(tilt "$up");")
    fi
done
echo
echo "  (<=-40: still decoded at the end of the sweep)"
echo "  twist the shelf adds at the window's ends, 1477 over 697 Hz (dB): ${windows[*]}"

# levels KEY_WAV LOW HIGH: dBFS of the two tones in the steady middle of a
# key's tone (64 samples from each edge), by correlation under a Hann window.
levels() {
    sox -D "$1" -t dat - | awk -v f1="$2" -v f2="$3" '
        !/^;/ { x[n++] = $2 }
        function level(f,   i, w, c, s, ws, len, ph) {
            len = n - 128
            for (i = 0; i < len; i++) {
                w = 0.5 - 0.5 * cos(2 * 3.141592653589793 * i / len)
                ph = 2 * 3.141592653589793 * f * (i + 64) / 11025
                c += w * x[i + 64] * cos(ph); s += w * x[i + 64] * sin(ph); ws += w
            }
            return 20 * log(2 * sqrt(c * c + s * s) / ws) / log(10)
        }
        END { printf "%.2f %.2f\n", level(f1), level(f2) }'
}
echo
echo "before the line, over the 12 keys: each tone's level (dBFS) and the twist (high - low, dB)"
printf '%-36s' ""
printf '%-16s' "${sets[@]}"
echo
declare -A summary
for set in "${sets[@]}"; do
    for ((i = 0; i < 12; i++)); do
        read -r low high < <(frequencies "${keys:i:1}")
        levels "$work/$set.$i.wav" "$low" "$high"
    done >"$work/$set.levels"
    summary[$set]=$(awk '
        NR == 1 { lo = hi = $1; tmin = tmax = $2 - $1 }
        { if ($1 < lo) lo = $1; if ($2 < lo) lo = $2; if ($1 > hi) hi = $1; if ($2 > hi) hi = $2
          t = $2 - $1; if (t < tmin) tmin = t; if (t > tmax) tmax = t }
        END { printf "%.1f..%.1f %+.2f..%+.2f %.2f\n", lo, hi, tmin, tmax, tmax - tmin }' "$work/$set.levels")
done
for row in "tone levels:1" "twist:2" "twist spread:3"; do
    printf '%-36s' "${row%%:*}"
    for set in "${sets[@]}"; do printf '%-16s' "$(cut -d' ' -f"${row##*:}" <<<"${summary[$set]}")"; done
    echo
done
