#!/usr/bin/env bash
# A private desktop: Xvfb, the openbox window manager, the tint2 taskbar with
# its system tray, and a PulseAudio server with a null sink "vox" (u8, 11025 Hz,
# mono). Nothing is assumed to run beforehand. The end-to-end tests run in it,
# and so do scripts/run on a machine with no display and bench/startup.sh.
#
#   session.sh start DIR   starts everything; DIR/env holds the variables to source
#   session.sh stop DIR    stops what start started
#
# XWAIT names the readiness probe (built from xwait.cpp).
set -euo pipefail
cmd=${1:?start|stop}
dir=${2:?folder}
xwait=${XWAIT:-$(dirname "$0")/xwait}

deadline_wait() { # seconds, command...: poll until the command succeeds
    local end=$((SECONDS + $1)); shift
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < end)) || return 1
        sleep 0.02
    done
}

stop() {
    [[ -f $dir/pids ]] || return 0
    # Newest first: the tray and window manager go before their X server.
    tac "$dir/pids" | while read -r pid; do kill "$pid" 2>/dev/null || true; done
    tac "$dir/pids" | while read -r pid; do
        for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.02; done
        kill -9 "$pid" 2>/dev/null || true
    done
    rm -f "$dir/pids"
}

start() {
    mkdir -p "$dir/runtime" "$dir/home" "$dir/logs"
    chmod 700 "$dir/runtime"
    stop # a desktop still running from an earlier start in this folder
    : >"$dir/pids"
    rm -f "$dir/display" "$dir/pulse.sock" # left by a desktop that was not stopped
    trap 'stop' ERR

    # Xvfb picks a free display itself and writes its number once it serves
    # connections; choosing one here could race another desktop starting.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
        3>"$dir/display" >"$dir/logs/xvfb.log" 2>&1 &
    echo $! >>"$dir/pids"
    deadline_wait 10 grep -q . "$dir/display" || { echo "X server did not start" >&2; return 1; }
    DISPLAY=":$(head -n 1 "$dir/display")"
    export DISPLAY XDG_RUNTIME_DIR="$dir/runtime" HOME="$dir/home"

    openbox --sm-disable >"$dir/logs/openbox.log" 2>&1 &
    echo $! >>"$dir/pids"
    "$xwait" wm 10 || { echo "window manager did not start" >&2; return 1; }

    tint2 >"$dir/logs/tint2.log" 2>&1 &
    echo $! >>"$dir/pids"
    "$xwait" tray 10 || { echo "tray did not start" >&2; return 1; }

    pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disable-shm=yes \
        -L "module-native-protocol-unix socket=$dir/pulse.sock auth-anonymous=1" \
        -L "module-null-sink sink_name=vox format=u8 rate=11025 channels=1" \
        >"$dir/logs/pulse.log" 2>&1 &
    echo $! >>"$dir/pids"
    export PULSE_SERVER="unix:$dir/pulse.sock"
    # The socket appears while the server loads its modules, but connections
    # are served only after all of them: a client that connects finds the sink.
    deadline_wait 10 test -S "$dir/pulse.sock" || { echo "audio server did not start" >&2; return 1; }

    cat >"$dir/env" <<ENV
export DISPLAY=$DISPLAY
export XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR
export HOME=$HOME
export PULSE_SERVER=$PULSE_SERVER
export QT_QPA_PLATFORM=xcb
ENV
    trap - ERR
}

case $cmd in
start) start ;;
stop) stop ;;
*) echo "usage: session.sh start|stop DIR" >&2; exit 2 ;;
esac
