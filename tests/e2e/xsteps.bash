# Steps every end-to-end script on the private test desktop shares: waiting
# with a deadline, and what the window manager and X server say of a window.
# Sourced; needs DISPLAY and xprop, xwininfo.

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# wait_for SECONDS WHAT COMMAND...: polls until COMMAND succeeds.
wait_for() {
    local end=$((SECONDS + $1)) what=$2
    shift 2
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < end)) || fail "timed out waiting until $what"
        sleep 0.05
    done
}

hex() { printf '0x%x' "$1"; }
# has_icon WINDOW SIZE: the window offers an icon of that size ("32 x 32").
# Read whole first: the icons' text is longer than a pipe holds, and grep
# leaving at its match would end xprop by SIGPIPE, failing a pipeline.
has_icon() {
    local icons
    icons=$(xprop -id "$1" _NET_WM_ICON)
    grep -qF "Icon ($2)" <<<"$icons"
}
client_list() { xprop -root -notype _NET_CLIENT_LIST | sed 's/^[^#]*# //; s/,/ /g'; }
in_client_list() { client_list | tr ' ' '\n' | grep -qix "$(hex "$1")"; }
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
unmapped() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsUnMapped'; }
skips_taskbar() { xprop -id "$1" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR; }
shown_off_taskbar() { viewable "$1" && in_client_list "$1" && skips_taskbar "$1"; }
gone() { ! kill -0 "$1" 2>/dev/null; }
