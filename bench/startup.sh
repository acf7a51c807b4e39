#!/usr/bin/env bash
# Start-up benchmark. In a private desktop, starts the program RUNS times, each
# a new process, and measures the time from its exec until the keypad window
# shows and its resident memory after one idle second; then the same for the
# yardsticks started the same way: the program's start in plain Qt Widgets and
# libpulse (bench/yardstick.cpp), a bare Qt window, one that shows a line of
# text (an empty window never loads fonts), and one with text and an icon in
# the tray. Prints medians and the ratios, then where the program's start goes
# (its own marks, read against the exec, beside the plain-Qt yardstick's) and
# which mappings hold its memory against that yardstick's; asserts nothing.
#
# Usage: bench/startup.sh [BUILD_DIR] [RUNS] [NAMES]   (default build/release,
# 20, all of: voxaline yardstick bare text tray). NAMES may also hold
# "before": the program VOXALINE_BEFORE names (another commit's build), run
# in turn with the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-20}
if [[ ! -f $build/build.ninja ]]; then
    [[ $build == build/release ]] || { echo "startup.sh: no build in $build" >&2; exit 2; }
    cmake --preset release >/dev/null
fi
cmake --build "$build" --target voxaline yardstick bare_window mapwatch xwait >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/voxaline-startup.XXXXXX")
trap 'scripts/desktop/session.sh stop "$work/desktop"; rm -rf "$work"' EXIT
XWAIT=$build/scripts/desktop/xwait scripts/desktop/session.sh start "$work/desktop"
# shellcheck source=/dev/null
source "$work/desktop/env"

# One start: prints "ms rss_kib exec_ns". Each start gets its own runtime
# folder, so the single-instance lock of one never meets another's. The
# program's marks go to marks.N (one file per start), the last start's
# mappings of each to NAME.smaps.
start() {
    local program=$build/app/voxaline bare=$build/bench/bare_window cmd
    case $1 in
    voxaline) cmd=("$program") ;;
    yardstick) cmd=("$build/bench/yardstick") ;;
    before) cmd=("${VOXALINE_BEFORE:?before: set VOXALINE_BEFORE to a program}") ;;
    bare) cmd=("$bare") ;;
    text) cmd=("$bare" --text) ;;
    tray) cmd=("$bare" --text --tray) ;;
    esac
    VOXALINE_STARTUP_MARKS=${2:-} MAPWATCH_SMAPS=$work/$1.smaps \
        XDG_RUNTIME_DIR=$(mktemp -d "$work/runtime.XXXXXX") \
        "$build/bench/mapwatch" Voxaline 1 "${cmd[@]}"
}
read -r -a names <<<"${3:-voxaline yardstick bare text tray}"

# A first start of each, not counted, reads all from disk into the page cache,
# so none pays for that alone; the counted starts take turns, so a busy
# machine weighs on all alike.
for n in "${names[@]}"; do
    start "$n" >/dev/null
done
for i in $(seq "$runs"); do
    for n in "${names[@]}"; do
        marks=
        [[ $n == voxaline || $n == before || $n == yardstick || $n == tray ]] && marks=$work/$n.marks.$i
        start "$n" "$marks" | tee -a "$work/$n" >"$work/$n.$i"
    done
done

median() { # file column
    sort -n -k "$2" "$1" | awk -v c="$2" '{ v[NR] = $c }
        END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
range() { # file column
    sort -n -k "$2" "$1" | awk -v c="$2" 'NR == 1 { lo = $c } { hi = $c } END { print lo "-" hi }'
}
ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
row() { printf '%-24s %26s %30s\n' "$@"; }
declare -A t m
for n in "${names[@]}"; do
    t[$n]=$(median "$work/$n" 1)
    m[$n]=$(median "$work/$n" 2)
done
printf 'Start-up, %d starts each, median (range)\n' "$runs"
row "" "exec to window shown, ms" "resident after 1 s idle, KiB"
label() {
    case $1 in
    voxaline) echo voxaline ;;
    before) echo "voxaline before" ;;
    yardstick) echo "plain-Qt yardstick" ;;
    bare) echo "bare Qt window" ;;
    text) echo "Qt window with a label" ;;
    tray) echo "... and a tray icon" ;;
    esac
}
for n in "${names[@]}"; do
    row "$(label "$n")" "${t[$n]} ($(range "$work/$n" 1))" "${m[$n]} ($(range "$work/$n" 2))"
done
for n in "${names[@]}"; do
    [[ $n == voxaline ]] && continue
    row "voxaline / ${n}" "$(ratio "${t[voxaline]}" "${t[$n]}")" "$(ratio "${m[voxaline]}" "${m[$n]}")"
done
# Each mark of each start as ms after its exec, then the median of each mark
# over the starts, in the order the program's first start made them, beside
# the same step of the plain-Qt yardstick where it has one.
steps() { # name
    for i in $(seq "$runs"); do
        read -r _ _ exec_ns <"$work/$1.$i"
        awk -v e="$exec_ns" '{ n = $2; for (f = 3; f <= NF; ++f) n = n " " $f
            printf "%s\t%.1f\n", n, ($1 - e) / 1e6 }' "$work/$1.marks.$i"
        awk '{ print "keypad mapped\t" $1 }' "$work/$1.$i"
    done >"$work/$1.steps"
}
step_median() { # name step
    awk -F'\t' -v s="$2" '$1 == s { print $2 }' "$work/$1.steps" | sort -n |
        awk '{ v[NR] = $1 } END { if (NR) printf "%.1f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
            else printf "-" }'
}
steps voxaline
steps yardstick
printf '\nWhere the start goes, ms after exec (median of %d)\n' "$runs"
printf '  %-24s %8s %14s\n' step voxaline "yardstick"
{ cut -f1 "$work/voxaline.marks.1" | cut -d' ' -f2-; echo "keypad mapped"; } | awk '!seen[$0]++' |
    while IFS= read -r step; do
        printf '  %-24s %8s %14s\n' "$step" "$(step_median voxaline "$step")" "$(step_median yardstick "$step")"
    done

# Resident memory by mapping (a library, the heap, anonymous memory), from
# the last start of each after its idle second.
by_mapping() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anonymous]"; sub(".*/", "", name) }
        /^Rss:/ { kib[name] += $2 } END { for (n in kib) print kib[n], n }' "$1" | sort -k2
}
by_mapping "$work/voxaline.smaps" >"$work/voxaline.map"
by_mapping "$work/yardstick.smaps" >"$work/yardstick.map"
printf '\nResident KiB by mapping, the largest and those only the program has\n'
printf '  %-36s %10s %14s\n' mapping voxaline yardstick
join -1 2 -2 2 -a 1 -a 2 -e 0 -o 0,1.1,2.1 "$work/voxaline.map" "$work/yardstick.map" |
    awk '$1 ~ /^\[(heap|anonymous)\]$/ || $2 >= 1024 || ($3 == 0 && $2 > 0) || $2 - $3 >= 256' | sort -k2 -n -r | head -25 |
    while read -r name a b; do printf '  %-36s %10s %14s\n' "$name" "$a" "$b"; done
