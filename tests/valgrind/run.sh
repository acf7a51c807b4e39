#!/usr/bin/env bash
# Memory errors and definite leaks, under valgrind's memcheck:
#   run.sh BUILD_DIR [SESSION_SCRIPT]
# runs every unit test executable of BUILD_DIR (on Qt's offscreen platform),
# then the program itself on a private desktop of its own: it starts, dials
# typed digits, opens and closes the About window and is unloaded from its
# tray menu. SESSION_SCRIPT starts and stops that desktop (by default the
# one in the source tree); it needs BUILD_DIR's xwait.
# Any memcheck error, or a definite leak not suppressed in voxaline.supp,
# fails the run, and so does a test that fails under memcheck (its exit code
# tells which: 99 for memcheck, else the test's own). The logs are in
# BUILD_DIR/valgrind. Needs no display.
# VOX_VALGRIND_JOBS sets how many test executables run at once (default:
# the number of processors).
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR [SESSION_SCRIPT]}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/../.." && pwd)
session=${2:-$src/scripts/desktop/session.sh}
out=$build/valgrind
rm -rf "$out"
mkdir -p "$out"

memcheck=(valgrind --tool=memcheck --error-exitcode=99 --errors-for-leak-kinds=definite
          --leak-check=full --show-leak-kinds=definite --num-callers=40
          --child-silent-after-fork=yes
          "--suppressions=$here/voxaline.supp")
# The unit test executables, by their folders under tests/.
areas=(framework/core/core_tests framework/layout/layout_tests framework/graphics/graphics_tests
       framework/controls/controls_tests framework/forms/forms_tests sound/sound_tests
       platform/platform_tests desktop/desktop_tests app/app_tests assets/assets_tests)
started=$SECONDS
failed=()

# --- the unit tests ----------------------------------------------------------
run_unit() { # AREA/EXECUTABLE
    local exe=$build/tests/$1
    set -- "$(basename "$1")"
    [[ -x $exe ]] || { echo "$1: no executable $exe" >"$out/$1.result"; return; }
    local t=$SECONDS rc=0
    # Each test runs many times slower here: the test main's time limit for
    # a test waits longer.
    QT_QPA_PLATFORM=offscreen VOX_SOURCE_DIR=$src VOX_TEST_WATCHDOG_SECONDS=900 \
        "${memcheck[@]}" "--log-file=$out/$1.memcheck.log" "$exe" --gtest_brief=1 \
        >"$out/$1.out" 2>&1 || rc=$?
    local what=
    ((rc == 99)) && what=" (memcheck errors)"
    ((rc != 0 && rc != 99)) && what=" (tests failed: $(grep -c '^\[  FAILED  \] .*(' "$out/$1.out" || true))"
    echo "$1: exit $rc in $((SECONDS - t)) s$what" >"$out/$1.result"
}
export -f run_unit
export build src out
export memcheck_args="${memcheck[*]}"
# Arrays do not cross into xargs' shells: rebuild it there.
printf '%s\n' "${areas[@]}" |
    xargs -P "${VOX_VALGRIND_JOBS:-$(nproc)}" -I{} bash -c \
        'read -ra memcheck <<<"$memcheck_args"; run_unit "$1"' _ {}
for area in "${areas[@]##*/}"; do
    cat "$out/$area.result"
    grep -q ': exit 0 ' "$out/$area.result" || failed+=("$area")
done

# --- the program -------------------------------------------------------------
desk=$out/desk
program_out=$out/voxaline
wait_until() { # SECONDS WHAT COMMAND...
    local end=$((SECONDS + $1)) what=$2
    shift 2
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < end)) || { echo "voxaline: timed out waiting until $what" >&2; return 1; }
        sleep 0.2
    done
}
title_of() { xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# is_tray_icon WINDOW: the window the tray takes in, which bears the program's
# name too.
is_tray_icon() { xprop -id "$1" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _KDE_NET_WM_WINDOW_TYPE_OVERRIDE; }
# window_titled PID TITLE: the program's top-level window of that title (the
# application's own zero-sized window shares the keypad window's title, and
# so does the tray icon's).
window_titled() {
    local w
    for w in $(xdotool search --pid "$1" 2>/dev/null); do
        [[ $(title_of "$w") == "$2" ]] || continue
        is_tray_icon "$w" && continue
        [[ $(xwininfo -id "$w" | awk '/Width:/{print $2}') -gt 1 ]] && { echo "$w"; return 0; }
    done
    return 1
}
# The tray icon: a viewable window of the program that the tray took in.
tray_icon() {
    local w
    for w in $(xdotool search --pid "$1" 2>/dev/null); do
        is_tray_icon "$w" || continue
        viewable "$w" && { echo "$w"; return 0; }
    done
    return 1
}
shown_windows() { # PID: the program's viewable windows
    local w
    for w in $(xdotool search --pid "$1" 2>/dev/null); do viewable "$w" && echo "$w"; done
}
# new_window PID BEFORE: a viewable window of the program not in BEFORE.
new_window() { shown_windows "$1" | grep -vxF -f <(printf '%s\n' "$2") >/dev/null; }
about_viewable() { viewable "$(window_titled "$1" "About Voxaline")"; }
about_hidden() { ! about_viewable "$1"; }
gone() { ! kill -0 "$1" 2>/dev/null; }

run_program() {
    XWAIT=${XWAIT:-$build/bench/xwait} "$session" start "$desk" || return 1
    # shellcheck disable=SC1091
    source "$desk/env"
    local t=$SECONDS
    "${memcheck[@]}" "--log-file=$out/voxaline.memcheck.log" "$build/app/voxaline" \
        >"$program_out.out" 2>"$program_out.err" &
    vox=$!
    wait_until 300 "the keypad window is shown" window_titled "$vox" Voxaline || return 1
    local keypad icon x y w h
    keypad=$(window_titled "$vox" Voxaline)
    wait_until 60 "the keypad window is shown" viewable "$keypad" || return 1
    wait_until 60 "the icon is in the tray" tray_icon "$vox" || return 1
    echo "voxaline: up after $((SECONDS - t)) s"
    xdotool windowactivate --sync "$keypad" >/dev/null 2>&1 || true
    xdotool type --delay 100 -- "0123456789*#"
    # The About key's handler runs after every tone before it.
    xdotool key a
    wait_until 300 "the About window opens" about_viewable "$vox" || return 1
    xdotool windowactivate --sync "$(window_titled "$vox" "About Voxaline")" >/dev/null 2>&1 || true
    xdotool key alt+c
    wait_until 60 "the About window closes" about_hidden "$vox" || return 1
    # Unload from the tray menu: a right click on the icon, then its mnemonic.
    wait_until 60 "the icon is in the tray" tray_icon "$vox" || return 1
    icon=$(tray_icon "$vox") || return 1
    read -r x y w h < <(xwininfo -id "$icon" | awk '/Absolute upper-left X/{x=$4}
        /Absolute upper-left Y/{y=$4} /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
    local before
    before=$(shown_windows "$vox")
    xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 3
    wait_until 120 "the tray menu opens" new_window "$vox" "$before" || return 1
    xdotool key u
    wait_until 300 "the program ends" gone "$vox" || return 1
    local rc=0
    wait "$vox" || rc=$?
    echo "voxaline: exit $rc after $((SECONDS - t)) s"
    return "$rc"
}
stop_desktop() {
    [[ -n ${vox:-} ]] && kill -9 "$vox" 2>/dev/null || true
    "$session" stop "$desk" >/dev/null 2>&1 || true
}
trap stop_desktop EXIT
run_program || failed+=(voxaline)
stop_desktop

echo "memcheck took $((SECONDS - started)) s; logs in $out"
if ((${#failed[@]})); then
    for name in "${failed[@]}"; do
        echo "--- $name"
        grep -h '^\[  FAILED  \] .*(' "$out/$name.out" 2>/dev/null || true
        grep -E '^==[0-9]+== ?(Invalid|Conditional|Use of|Mismatched|Syscall|Source and|Argument|[0-9,]+ bytes in .* definitely|ERROR SUMMARY)' \
            "$out/$name.memcheck.log" 2>/dev/null | head -n 20 || true
    done
    echo "FAILED: ${failed[*]}"
    exit 1
fi
echo "no memcheck errors"
