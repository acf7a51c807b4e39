# Shared steps of the end-to-end scenarios: the real program on the private
# test desktop (tests/e2e), driven with xdotool as a person would, watched
# with xprop/xwininfo, its sound recorded from the null sink's monitor and
# decoded by a DTMF receiver. Sourced by the scenario scripts, which set
#   VOX_PROGRAM   the program to run
#   VOX_DECODER   the DTMF decoder (raw u8 mono 11025 Hz in, digits out)
#   VOX_OUT       a folder for logs, recordings and screenshots
# and source the desktop's env file first.
set -euo pipefail
: "${VOX_PROGRAM:?}" "${VOX_DECODER:?}" "${VOX_OUT:?}"
mkdir -p "$VOX_OUT"

source "$(dirname "${BASH_SOURCE[0]}")/../xsteps.bash"
active_window() { xprop -root -notype _NET_ACTIVE_WINDOW | awk '{print $NF}'; }
is_active() { [[ $(($(active_window))) == "$1" ]]; }

# geometry WINDOW: prints the client area's "x y width height" on the screen.
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
        /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}'
}

# The program's own top-level windows, found by their exact title (xdotool's
# search ignores case, and the program's inner windows are named after it).
window_title() { xprop -id "$1" -notype _NET_WM_NAME 2>/dev/null | sed -n 's/^_NET_WM_NAME = "\(.*\)"$/\1/p'; }
# own_outer_windows PID: the program's windows that are not inside another
# of its windows (its top-levels and its tray icon), from one look at the
# window tree rather than one look per window: the waits poll these often.
own_outer_windows() {
    local ids
    ids=$(xdotool search --pid "$1" 2>/dev/null | while read -r w; do printf '0x%x ' "$w"; done)
    [[ -n $ids ]] || return 0
    xwininfo -root -tree 2>/dev/null | awk -v ids="$ids" '
        BEGIN { n = split(ids, a, " "); for (i = 1; i <= n; i++) own[a[i]] = 1 }
        /^ *0x[0-9a-f]+ / {
            match($0, /^ */); depth = RLENGTH; at[depth] = $1
            if (($1 in own) && !(((depth - 3) in at) && (at[depth - 3] in own))) print $1
        }' | while read -r w; do echo $((w)); done
}
program_window() { # PID TITLE
    local w
    for w in $(own_outer_windows "$1"); do
        [[ $(window_title "$w") == "$2" ]] || continue
        # The tray icon is named after the program file, which may match.
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _KDE_NET_WM_WINDOW_TYPE_OVERRIDE && continue
        [[ $(xwininfo -id "$w" | awk '/Width:/{print $2}') -gt 1 ]] && { echo "$w"; return 0; }
    done
    return 1
}

# The tray icon: the program's small window that the tray has taken in.
tray_icon() { # PID
    local w
    for w in $(own_outer_windows "$1"); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _KDE_NET_WM_WINDOW_TYPE_OVERRIDE || continue
        [[ -z $(xprop -id "$w" -notype WM_NAME 2>/dev/null | sed -n 's/^WM_NAME = "\(.*\)"$/\1/p') ]] || continue
        viewable "$w" || continue
        echo "$w"
        return 0
    done
    return 1
}
has_tray_icon() { tray_icon "$1" >/dev/null; }

# vox_start_bare NAME [ARGS...]: starts the program and waits for its keypad
# window only, not for an icon in a tray. Sets vox_pid, keypad_win and
# about_win (the About window exists from the start, unmapped).
vox_start_bare() {
    local name=$1
    shift
    "$VOX_PROGRAM" "$@" >"$VOX_OUT/$name.out" 2>"$VOX_OUT/$name.err" &
    vox_pid=$!
    VOX_PIDS+=("$vox_pid")
    wait_for 20 "$name shows its keypad window" program_window "$vox_pid" Voxaline
    keypad_win=$(program_window "$vox_pid" Voxaline)
    wait_for 10 "the keypad window is shown" viewable "$keypad_win"
    about_win=$(program_window "$vox_pid" "About Voxaline" || true)
    [[ -n $about_win ]] || fail "no About window"
}

# vox_start NAME [ARGS...]: the same, and waits for the window to be shown
# off the taskbar and the icon to be in the tray. Also sets tray_win.
vox_start() {
    vox_start_bare "$@"
    wait_for 10 "the keypad window is shown off the taskbar" shown_off_taskbar "$keypad_win"
    wait_for 10 "the icon is in the tray" has_tray_icon "$vox_pid"
    tray_win=$(tray_icon "$vox_pid")
}

# Every program a scenario started ends with it.
VOX_PIDS=()
vox_cleanup() {
    local pid
    for pid in "${VOX_PIDS[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
    [[ -n ${rec_pid:-} ]] && kill "$rec_pid" 2>/dev/null || true
    [[ -n ${watch_pid:-} ]] && kill "$watch_pid" 2>/dev/null || true
}
trap vox_cleanup EXIT

# vox_expect_exit_zero [PID]: waits for the program to end with exit code 0.
vox_expect_exit_zero() {
    local pid=${1:-$vox_pid} rc=0
    wait_for 10 "the program ends" gone "$pid"
    wait "$pid" || rc=$?
    ((rc == 0)) || fail "exit code $rc"
}

# Input as a person gives it: to the active window.
activate() { xdotool windowactivate --sync "$1" >/dev/null 2>&1 || true; wait_for 5 "window $1 is active" is_active "$1"; }
press() { xdotool key --clearmodifiers "$@"; }        # key names: 5, Tab, alt+c, Escape
type_text() { xdotool type --delay 30 -- "$1"; }      # characters as typed
# mouse_to X Y: moves the pointer there. A synced move to where the pointer
# already is would wait for a motion that never comes.
mouse_to() {
    [[ $(xdotool getmouselocation | awk '{print $1, $2}') == "x:$1 y:$2" ]] ||
        xdotool mousemove --sync "$1" "$2"
}
click_at() { mouse_to "$1" "$2" && xdotool click "${3:-1}"; } # X Y [BUTTON]
# click_in WINDOW X Y [BUTTON]: a click at a point of the window's client area.
click_in() {
    local x y
    read -r x y _ < <(geometry "$1")
    click_at $((x + $2)) $((y + $3)) "${4:-1}"
}
# The tray icon's centre, for clicks.
tray_centre() {
    local x y w h
    read -r x y w h < <(geometry "$tray_win")
    echo $((x + w / 2)) $((y + h / 2))
}

# Sound: record the null sink's monitor while a scenario plays, then decode.
# REC_SINK names another sink, REC_LATENCY_MS asks the sink another latency
# than 20 ms.
rec_start() { # NAME
    rec_file="$VOX_OUT/$1.raw"
    parec -d "${REC_SINK:-vox}.monitor" --raw --format=u8 --rate=11025 --channels=1 \
        --latency-msec="${REC_LATENCY_MS:-20}" >"$rec_file" &
    rec_pid=$!
    # Samples flowing means the stream is connected; but what is played in
    # its first moments can still be missed: a quarter of a second of samples
    # (11025 a second) means it has settled.
    wait_for 10 "the recorder runs" recorded_at_least 2756
    # The first samples can come as a late burst, after a second or two in
    # which none came at all: a further quarter of a second arriving shows
    # that they now come as they are played (a tone right after the burst
    # was seen cut, or missed, on a loaded machine).
    local flowing=$(($(stat -c %s "$rec_file") + 2756))
    wait_for 10 "the recorder keeps up" recorded_at_least "$flowing"
}
recorded_at_least() { (($(stat -c %s "$rec_file") >= $1)); } # BYTES
# rec_stop [SECONDS]: lets the last tone finish (default 1 s), stops, prints the digits.
rec_stop() {
    sleep "${1:-1}"
    kill "$rec_pid" 2>/dev/null || true
    wait "$rec_pid" 2>/dev/null || true
    rec_pid=
    "$VOX_DECODER" "$rec_file"
}
# expect_dialled EXPECTED [SECONDS]: waits until the recording decodes as
# EXPECTED (the recorder and the sound server may lag well behind under load),
# lets SECONDS more pass (default 1) for anything that should not follow,
# stops the recording and compares the digits.
expect_dialled() {
    local got end=$((SECONDS + 15))
    until recording_is "$1" || ((SECONDS >= end)); do sleep 0.1; done
    got=$(rec_stop "${2:-1}")
    rec_pid= # stopped in the subshell above; nothing is left to end
    [[ $got == "$1" ]] || fail "dialled '$got', expected '$1' (recording $rec_file)"
}
recording_is() { [[ $("$VOX_DECODER" "$rec_file") == "$1" ]]; }

# --- Window commands, the tray, copies ----------------------------------------

# frame_origin WINDOW: the top-left corner of the window's frame on the screen,
# which is where a window is placed ("x y").
frame_origin() {
    local x y l t
    read -r x y _ < <(geometry "$1")
    read -r l _ t _ < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    echo $((x - ${l:-0})) $((y - ${t:-0}))
}
# frame_off_centre WINDOW: how far the frame's middle is from the screen's,
# doubled ("dx dy"), in the server's pixels.
frame_off_centre() {
    local fx fy w h l r t b sw sh
    read -r fx fy < <(frame_origin "$1")
    read -r _ _ w h < <(geometry "$1")
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r sw sh < <(xwininfo -root | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w, h}')
    echo $((2 * fx + w + ${l:-0} + ${r:-0} - sw)) $((2 * fy + h + ${t:-0} + ${b:-0} - sh))
}
# frame_centred WINDOW: the frame, not the client area, is centred on the
# screen, to a pixel either way.
frame_centred() {
    local dx dy
    read -r dx dy < <(frame_off_centre "$1")
    ((dx * dx <= 2 * 2 && dy * dy <= 2 * 2))
}
# at_origin WINDOW "X Y": the frame stands there.
at_origin() { [[ $(frame_origin "$1") == "$2" ]]; }
# hidden_to_tray WINDOW: unmapped and gone from the window manager's list.
hidden_to_tray() { unmapped "$1" && ! in_client_list "$1"; }

# windows_of PID: the program's windows the window manager has taken in.
windows_of() {
    local w
    for w in $(client_list); do
        [[ $(xprop -id "$w" _NET_WM_PID 2>/dev/null | awk '{print $3}') == "$1" ]] && echo "$w"
    done
    return 0
}
# on_taskbar PID: the program's windows that have a taskbar button. The
# window manager drops a window's state a moment before it takes the window
# off its list: a window counts only when it is listed and shown (or
# minimised) both before and after the look at its state.
on_taskbar() {
    local w
    for w in $(windows_of "$1"); do
        skips_taskbar "$w" && continue
        listed_shown "$w" && ! skips_taskbar "$w" && listed_shown "$w" && echo "$w"
    done
    return 0
}
listed_shown() {
    in_client_list "$1" && { viewable "$1" || xprop -id "$1" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; }
}
off_taskbar() { [[ -z $(on_taskbar "$1") ]]; } # PID

# taskbar_watch PID: from now until the scenario ends, every change of the
# window manager's list is checked; a window of the program that is listed
# without skipping the taskbar is written down. taskbar_watch_check fails then.
taskbar_watch() {
    local pid=$1 log="$VOX_OUT/taskbar-watch.log"
    : >"$log"
    # The spy's own pid is kept: ending it ends the loop that reads it.
    xprop -root -spy -notype _NET_CLIENT_LIST 2>/dev/null > >(while read -r _; do
        kill -0 "$pid" 2>/dev/null || continue
        found=$(on_taskbar "$pid")
        # The list changed again while it was looked at: what was seen may
        # mix two moments, and the next round looks again.
        read -r -t 0 && continue
        [[ -z $found ]] || echo "$found" >>"$log"
    done) &
    watch_pid=$!
}
taskbar_watch_check() {
    off_taskbar "$vox_pid" || fail "a window of the program is on the taskbar: $(on_taskbar "$vox_pid")"
    [[ ! -s $VOX_OUT/taskbar-watch.log ]] ||
        fail "a window of the program was on the taskbar: $(head -n 1 "$VOX_OUT/taskbar-watch.log")"
}

# Mouse on the tray icon.
tray_click() { click_at $(tray_centre) 1; }
tray_right_click() { click_at $(tray_centre) 3; }
tray_double_click() { mouse_to $(tray_centre) && xdotool click --repeat 2 --delay 80 1; }

# popup_menu PID: the program's open popup menu: a shown override-redirect
# window that is not its tray icon.
popup_menu() {
    local w
    for w in $(own_outer_windows "$1"); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _KDE_NET_WM_WINDOW_TYPE_OVERRIDE && continue
        xwininfo -id "$w" 2>/dev/null | grep -q 'Override Redirect State: yes' || continue
        viewable "$w" || continue
        echo "$w"
        return 0
    done
    return 1
}
no_popup_menu() { ! popup_menu "$1"; }
# tray_menu_open: right-clicks the tray icon and waits for the menu; sets menu_win.
tray_menu_open() {
    tray_right_click
    wait_for 5 "the tray menu is open" popup_menu "$vox_pid"
    menu_win=$(popup_menu "$vox_pid")
}
# tray_menu_click ITEM [BUTTON]: clicks the menu's item (1 is the first; the
# separator counts as one) by its place in the menu.
tray_menu_click() {
    local x y w h items=3
    read -r x y w h < <(geometry "$menu_win")
    click_at $((x + w / 2)) $((y + h * (2 * $1 - 1) / (2 * items))) "${2:-1}"
}

# vox_launch NAME [PROGRAM]: starts a copy and returns at once; sets launched_pid.
vox_launch() {
    "${2:-$VOX_PROGRAM}" >"$VOX_OUT/$1.out" 2>"$VOX_OUT/$1.err" &
    launched_pid=$!
    VOX_PIDS+=("$launched_pid")
}

# click_key WINDOW KEY: clicks a key of the keypad window by its face: a
# keypad symbol (1 … 9, 0, *, #), About or Hide.
click_key() {
    local x y
    case $2 in
    About) x=38 y=68 ;; # the command keys' panel begins at 51
    Hide) x=107 y=68 ;;
    *)
        # Four rows of three keys, 40 apart, in the panel that begins at 87.
        local faces='123456789*0#' before
        [[ ${#2} == 1 && $faces == *"$2"* ]] || fail "no key $2"
        before=${faces%%"$2"*}
        local i=${#before}
        x=$((13 + 40 * (i % 3) + 19)) y=$((87 + 9 + 40 * (i / 3) + 18))
        ;;
    esac
    click_in "$1" "$x" "$y"
}

# click_close_box WINDOW: clicks the close box at the right end of the
# window manager's title bar.
click_close_box() {
    local x y w
    read -r x y w _ < <(geometry "$1")
    click_at $((x + w - 11)) $((y - 8))
}

# map_watch WINDOW: from now on, every time the window is mapped is written
# down; was_mapped tells whether it was since.
map_watch() {
    map_log="$VOX_OUT/map-watch-$1.log"
    xev -id "$1" -event structure -event property >"$map_log" 2>/dev/null &
    VOX_PIDS+=("$!")
    # xev reports nothing of its own start: a property change of the window
    # shows it listens.
    wait_for 5 "the map watch listens" map_watch_ready "$1"
}
map_watch_ready() {
    xprop -id "$1" -f VOX_WATCH 8s -set VOX_WATCH 1 && grep -q PropertyNotify "$map_log"
}
was_mapped() { grep -q MapNotify "$map_log"; }

# screen_watch: from now on, every window mapped or taken in by another
# (as the tray takes its icons) anywhere on the screen is written down;
# screen_changed tells whether any was since.
screen_watch() {
    screen_log="$VOX_OUT/screen-watch.log"
    xev -root -event substructure -event property >"$screen_log" 2>/dev/null &
    screen_watch_pid=$!
    VOX_PIDS+=("$screen_watch_pid")
    wait_for 5 "the screen watch listens" screen_watch_ready
}
screen_watch_ready() {
    xprop -root -f VOX_WATCH 8s -set VOX_WATCH 1 && grep -q PropertyNotify "$screen_log"
}
screen_changed() { grep -qE '^(MapNotify|ReparentNotify)' "$screen_log"; }
screen_watch_stop() { kill "$screen_watch_pid" 2>/dev/null || true; }

# --- Whole numbers ---------------------------------------------------------------

# multimon_digits RAWFILE: what the second receiver, multimon-ng, hears in a
# recording (it reads signed 16-bit samples at 22050 Hz).
multimon_digits() {
    sox -t raw -r 11025 -e unsigned -b 8 -c 1 "$1" -t raw -r 22050 -e signed -b 16 -c 1 "$1.s16" &&
        multimon-ng -q -c -a DTMF -t raw "$1.s16" 2>/dev/null | sed -n 's/^DTMF: //p' | tr -d '\n'
}
# expect_heard EXPECTED [SECONDS]: expect_dialled, and multimon-ng hears the same.
expect_heard() {
    expect_dialled "$@"
    local got
    got=$(multimon_digits "$rec_file")
    # multimon-ng, the looser receiver, has been seen to hear one tone twice
    # under a sanitizer's load; the strict receiver above has heard every
    # key once, so from this one the digits count, repeats aside.
    [[ $got == "$1" || $(tr -s '0-9*#' <<<"$got") == $(tr -s '0-9*#' <<<"$1") ]] ||
        fail "multimon-ng heard '$got', expected '$1' (recording $rec_file)"
}
# digits_heard_at_least N: the recording decodes as N digits or more so far.
digits_heard_at_least() { (($(recording_length) >= $1)); }
recording_length() { local d; d=$("$VOX_DECODER" "$rec_file"); echo "${#d}"; }
# clipboard_set TEXT: TEXT on the clipboard, held by xclip until another
# program takes the clipboard or the scenario ends.
clipboard_set() {
    printf '%s' "$1" | xclip -quiet -selection clipboard >/dev/null 2>&1 &
    VOX_PIDS+=("$!")
    wait_for 5 "the clipboard holds the text" clipboard_is "$1"
}
clipboard_is() { [[ $(xclip -o -selection clipboard 2>/dev/null) == "$1" ]]; }

# --- Launchers, and the windows that belong to the keypad ------------------------

# vox_menu_launch NAME [ACTION] [URL]: runs the menu entry's command (or that
# of its desktop action ACTION) as a launcher does, with the program under
# test for "voxaline" and URL, or nothing, for %u; returns at once and sets
# launched_pid.
vox_menu_launch() {
    local name=$1 group="Desktop Entry" line word args=()
    [[ -n ${2:-} ]] && group="Desktop Action $2"
    line=$(awk -v g="[$group]" '/^\[/ { here = ($0 == g) } here && /^Exec=/ { sub(/^Exec=/, ""); print; exit }' \
        "$VOX_SOURCE_DIR/assets/org.example.voxaline.desktop")
    [[ -n $line ]] || fail "the menu entry has no command in [$group]"
    for word in $line; do
        case $word in
        voxaline) args+=("$VOX_PROGRAM") ;;
        %u) [[ -z ${3:-} ]] || args+=("$3") ;;
        *) args+=("$word") ;;
        esac
    done
    "${args[@]}" >"$VOX_OUT/$name.out" 2>"$VOX_OUT/$name.err" &
    launched_pid=$!
    VOX_PIDS+=("$launched_pid")
}

# stacked_above UPPER LOWER: the window manager stacks UPPER above LOWER.
stacked_above() {
    local w i=0 up=-1 low=-1
    for w in $(xprop -root -notype _NET_CLIENT_LIST_STACKING | sed 's/^[^#]*# //; s/,/ /g'); do
        (($((w)) == $1)) && up=$i
        (($((w)) == $2)) && low=$i
        i=$((i + 1))
    done
    ((up >= 0 && low >= 0 && up > low))
}
# transient_for WINDOW: the window it belongs to (WM_TRANSIENT_FOR), in decimal.
transient_for() {
    local w
    w=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | awk '/window id/ { print $NF }')
    [[ -n $w ]] && echo $((w))
}
# on_screen WINDOW: its frame lies wholly on the screen.
on_screen() {
    local x y w h l r t b sw sh
    read -r x y w h < <(geometry "$1")
    read -r l r t b < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r sw sh < <(xwininfo -root | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w, h }')
    ((x - ${l:-0} >= 0 && y - ${t:-0} >= 0 && x + w + ${r:-0} <= sw && y + h + ${b:-0} <= sh))
}
# not_shown WINDOW: unmapped, or destroyed (as a closed error box is).
not_shown() { ! viewable "$1"; }
# shown_window_besides PID WINDOW...: a shown window of the program that the
# window manager has taken in, other than those named (an error box); in
# decimal, as the windows named.
shown_window_besides() {
    local pid=$1 w
    shift
    for w in $(windows_of "$pid"); do
        w=$((w))
        [[ " $* " == *" $w "* ]] && continue
        viewable "$w" && echo "$w" && return 0
    done
    return 1
}
