#!/usr/bin/env bash
# Start-up benchmark. In a private desktop, starts the program RUNS times, each
# a new process, and measures the time from its exec until the keypad window
# shows and its resident memory after one idle second; then the same for two
# yardsticks started the same way: a bare Qt window, and one that shows a line
# of text (an empty window never loads fonts). Prints medians and the ratios;
# asserts nothing.
#
# Usage: bench/startup.sh [BUILD_DIR] [RUNS]   (default build/release, 10)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
runs=${2:-10}
if [[ ! -f $build/build.ninja ]]; then
    [[ $build == build/release ]] || { echo "startup.sh: no build in $build" >&2; exit 2; }
    cmake --preset release >/dev/null
fi
cmake --build "$build" --target voxaline bare_window mapwatch xwait >/dev/null

work=$(mktemp -d "${TMPDIR:-/tmp}/voxaline-startup.XXXXXX")
trap 'scripts/desktop/session.sh stop "$work/desktop"; rm -rf "$work"' EXIT
XWAIT=$build/scripts/desktop/xwait scripts/desktop/session.sh start "$work/desktop"
# shellcheck source=/dev/null
source "$work/desktop/env"

# One start: prints "ms rss_kib". Each start gets its own runtime folder, so
# the single-instance lock of one never meets another's.
start() {
    local program=$build/app/voxaline bare=$build/bench/bare_window cmd
    case $1 in
    voxaline) cmd=("$program") ;;
    bare) cmd=("$bare") ;;
    text) cmd=("$bare" --text) ;;
    esac
    XDG_RUNTIME_DIR=$(mktemp -d "$work/runtime.XXXXXX") "$build/bench/mapwatch" Voxaline 1 "${cmd[@]}"
}
names=(voxaline bare text)

# A first start of each, not counted, reads all from disk into the page cache,
# so none pays for that alone; the counted starts take turns, so a busy
# machine weighs on all alike.
for n in "${names[@]}"; do
    start "$n" >/dev/null
done
for _ in $(seq "$runs"); do
    for n in "${names[@]}"; do
        start "$n" >>"$work/$n"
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
row "voxaline" "${t[voxaline]} ($(range "$work/voxaline" 1))" "${m[voxaline]} ($(range "$work/voxaline" 2))"
row "bare Qt window" "${t[bare]} ($(range "$work/bare" 1))" "${m[bare]} ($(range "$work/bare" 2))"
row "Qt window with a label" "${t[text]} ($(range "$work/text" 1))" "${m[text]} ($(range "$work/text" 2))"
row "voxaline / bare" "$(ratio "${t[voxaline]}" "${t[bare]}")" "$(ratio "${m[voxaline]}" "${m[bare]}")"
row "voxaline / with a label" "$(ratio "${t[voxaline]}" "${t[text]}")" "$(ratio "${m[voxaline]}" "${m[text]}")"
