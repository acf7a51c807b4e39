# Load: a thousand key presses typed far faster than their tones play. Every
# one is heard, in order, each tone whole and apart from the next, and the
# program's memory stays flat across the run. Prints the duration and the
# resident memory at the start, at its highest and at the end.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/common.bash"

presses=${VOX_LOAD_PRESSES:-1000}
# Memory may grow this much over the run, in kB: room for the allocator's
# own slack, while 16 kB or more kept for every tone would exceed it.
rss_growth_limit_kb=16384

# A fixed mix of all twelve keys, equal neighbours included.
keys='0123456789*#'
text=
seed=12345
for ((i = 0; i < presses; i++)); do
    seed=$(((seed * 1103515245 + 12345) % 2147483648))
    text+=${keys:$(((seed >> 16) % 12)):1}
done

vox_start load
sink_keep_up
rss() { awk '/^VmRSS:/{print $2}' "/proc/$vox_pid/status"; }
rss_log=$VOX_OUT/rss.txt
rss >"$rss_log"
(while kill -0 "$vox_pid" 2>/dev/null; do rss >>"$rss_log" 2>/dev/null || break; sleep 0.5; done) &
FAULT_CLEANUPS+=("kill $! 2>/dev/null")

started=$SECONDS
rec_start load
activate "$keypad_win"
xdotool type --delay 8 -- "$text"
typed=$((SECONDS - started))
# The About key's handler runs once every tone before it has played.
press a
wait_for 500 "all $presses tones have played" about_open
finished=$((SECONDS - started))
activate "$about_win"
press alt+c
wait_for 5 "the About window closes" about_closed
got=$(rec_stop 1)
rss >>"$rss_log"

read -r rss_start rss_max rss_end < <(awk 'NR==1{s=$1} {if($1>m)m=$1; e=$1} END{print s, m, e}' "$rss_log")
echo "load: $presses presses typed in ${typed} s, all played after ${finished} s" \
     "($((finished * 1000 / presses)) ms a press)"
echo "load: VmRSS start ${rss_start} kB, max ${rss_max} kB, end ${rss_end} kB" \
     "(growth $((rss_end - rss_start)) kB, $(wc -l <"$rss_log") samples)"
if [[ $got != "$text" ]]; then
    i=0
    while ((i < presses)) && [[ ${got:i:1} == "${text:i:1}" ]]; do ((++i)); done
    fail "decoded ${#got} tones, the first wrong one at $i:" \
         "'${got:i:12}' for '${text:i:12}' (recording $rec_file)"
fi
((rss_end - rss_start < rss_growth_limit_kb)) || fail "memory grew by $((rss_end - rss_start)) kB"
kill -TERM "$vox_pid"
vox_expect_exit_zero
