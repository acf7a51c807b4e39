#!/usr/bin/env bash
# A private desktop: Xvfb, the openbox window manager, a system tray, and a
# sound server with a null sink "vox" (u8, 11025 Hz, mono) as its default
# sink. Nothing is assumed to run beforehand. The end-to-end tests run in it,
# and so do scripts/run on a machine with no display and bench/startup.sh.
#
#   session.sh start DIR   starts everything; DIR/env holds the variables to source
#   session.sh stop DIR    stops what start started
#
# VOX_SESSION_TRAY chooses the tray:
#   tint2        (default) a taskbar whose tray takes icons by XEmbed
#   xfce4-panel  a panel whose tray is a StatusNotifierItem host as well as an
#                XEmbed tray, on a session bus of the desktop's own
#   lxqt-panel   LXQt's panel, its tray a StatusNotifierItem host, on a
#                session bus of the desktop's own
#   none         no tray at all
# and on the GNOME and Plasma desktops, which come with their own:
#   appindicator (default on GNOME) GNOME Shell's AppIndicator extension
#   plasmashell  (default on Plasma) Plasma's panel and its system tray
# XWAIT names the readiness probe (built from xwait.cpp).
# VOX_SESSION_DISPLAY chooses the display:
#   xvfb    (default) Xvfb with the openbox window manager
#   weston  a Wayland session: the weston compositor with XWayland (see
#           start_weston); its tray is xfce4-panel unless VOX_SESSION_TRAY says none
#   gnome   GNOME Shell on Xvfb, its window manager mutter (see start_gnome);
#           VOX_SESSION_TRAY appindicator or none (stock GNOME, no tray at all)
#   gnome-wayland  GNOME Shell as a Wayland compositor with XWayland (see
#           start_gnome_wayland); its trays as on X11
#   plasma  KDE Plasma on Xvfb: kded, the activity manager, the kwin window
#           manager (see start_plasma); VOX_SESSION_TRAY plasmashell or none
# VOX_SESSION_AUDIO chooses the sound server (PULSE_SERVER names it):
#   pulseaudio  (default) PulseAudio
#   pipewire    PipeWire with the wireplumber session manager and its
#               PulseAudio server, pipewire-pulse, in a run folder and on a
#               session bus of their own (see start_pipewire)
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

# start_x_server: Xvfb; it picks a free display itself and writes its number
# once it serves connections (choosing one here could race another desktop
# starting). Sets DISPLAY.
start_x_server() {
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset \
        3>"$dir/display" >"$dir/logs/xvfb.log" 2>&1 &
    echo $! >>"$dir/pids"
    deadline_wait 10 grep -q . "$dir/display" || { echo "X server did not start" >&2; return 1; }
    export DISPLAY=":$(head -n 1 "$dir/display")"
}

start_xvfb() {
    start_x_server
    openbox --sm-disable >"$dir/logs/openbox.log" 2>&1 &
    echo $! >>"$dir/pids"
    "$xwait" wm 10 || { echo "window manager did not start" >&2; return 1; }
}

# A Wayland session: the weston compositor with XWayland beside it, as a
# Wayland desktop starts one. Its screen is a window on a private Xvfb, which
# gives the compositor a keyboard and a pointer (a seat) that xdotool drives
# there as a person would (its headless back end has none, so no client could
# get a key); the Xvfb is not the session's X server. The env file names the
# compositor (WAYLAND_DISPLAY), XWayland (DISPLAY) and the Xvfb
# (VOX_SEAT_DISPLAY), and leaves QT_QPA_PLATFORM unset. weston's X window
# manager keeps no _NET_CLIENT_LIST and no _NET_WM_STATE.
# The display weston's log names for XWayland, read from whole lines only:
# the log may end in the middle of that line.
weston_x_display() {
    local log=$dir/logs/weston.log
    head -n "$(wc -l <"$log")" "$log" |
        sed -n 's/.*xserver listening on display :\([0-9][0-9]*\)$/\1/p' | grep .
}
start_weston() {
    start_x_server
    export VOX_SEAT_DISPLAY=$DISPLAY WAYLAND_DISPLAY=wayland-vox
    # XWayland's socket folder, which weston expects to exist.
    mkdir -p /tmp/.X11-unix 2>/dev/null && chmod 1777 /tmp/.X11-unix 2>/dev/null || true
    rm -f "$dir/runtime/$WAYLAND_DISPLAY" "$dir/runtime/$WAYLAND_DISPLAY.lock"
    weston --backend=x11-backend.so --use-pixman --xwayland --socket="$WAYLAND_DISPLAY" \
        --width=1024 --height=768 --idle-time=0 >"$dir/logs/weston.log" 2>&1 &
    echo $! >>"$dir/pids"
    # XWayland's display is known when weston says it listens there; the X
    # server itself starts at the first connection, the window manager with it.
    deadline_wait 10 weston_x_display || { echo "compositor did not start" >&2; return 1; }
    DISPLAY=:$(weston_x_display | head -n 1)
    "$xwait" wm 20 || { echo "XWayland did not start" >&2; return 1; }
    # The tray's toolkit would go to the compositor rather than to XWayland;
    # tint2 waits for a window manager with a client list, which weston's is not.
    export GDK_BACKEND=x11
    : "${VOX_SESSION_TRAY:=xfce4-panel}"
    display_env="unset QT_QPA_PLATFORM
export WAYLAND_DISPLAY=$WAYLAND_DISPLAY
export VOX_SEAT_DISPLAY=$VOX_SEAT_DISPLAY"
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

# tint2 with a panel of its own rather than its default one, whose clock
# (its width following the time of day) and launchers (following what is
# installed) would move the tray: a taskbar, and the tray at the right end.
write_tint2rc() {
    mkdir -p "$HOME/.config/tint2"
    cat >"$HOME/.config/tint2/tint2rc" <<'TINT2'
# Background 1: the panel
rounded = 0
border_width = 0
background_color = #000000 60
border_color = #000000 30
# Background 2: a task
rounded = 4
border_width = 1
background_color = #777777 20
border_color = #777777 30
# Background 3: the active task
rounded = 4
border_width = 1
background_color = #777777 20
border_color = #ffffff 40
panel_items = TS
panel_size = 100% 30
panel_margin = 0 0
panel_padding = 2 0 2
panel_background_id = 1
panel_position = bottom center horizontal
panel_layer = top
panel_monitor = all
wm_menu = 1
strut_policy = follow_size
panel_window_name = tint2
disable_transparency = 1
taskbar_mode = single_desktop
task_maximum_size = 150 35
task_padding = 2 2 4
task_font_color = #ffffff 100
task_background_id = 2
task_active_background_id = 3
task_iconified_background_id = 2
systray_padding = 0 4 2
systray_background_id = 0
systray_sort = ascending
systray_icon_size = 24
systray_monitor = 1
TINT2
}

start_tint2() {
    write_tint2rc
    tint2 -c "$HOME/.config/tint2/tint2rc" >"$dir/logs/tint2.log" 2>&1 &
    echo $! >>"$dir/pids"
    "$xwait" tray 10 || { echo "tray did not start" >&2; return 1; }
}

# xfce4-panel with one panel along the top that holds a separator and the
# systray plugin. Its tray is found over D-Bus (org.kde.StatusNotifierWatcher),
# so the desktop gets a session bus of its own, which starts nothing by itself
# (no service activation): everything on it is started, and stopped, here.
start_xfce_panel() {
    local xfconfd= f
    for f in /usr/lib/*/xfce4/xfconf/xfconfd /usr/lib/xfce4/xfconf/xfconfd; do
        [[ -x $f ]] && { xfconfd=$f; break; }
    done
    [[ -n $xfconfd ]] || { echo "xfconfd not found (package xfconf)" >&2; return 1; }

    desktop_bus

    # The panel's settings; without them it builds a default panel with a dock.
    export XDG_CONFIG_HOME="$HOME/.config"
    local conf="$XDG_CONFIG_HOME/xfce4/xfconf/xfce-perchannel-xml"
    mkdir -p "$conf"
    cat >"$conf/xfce4-panel.xml" <<'PANEL'
<?xml version="1.0" encoding="UTF-8"?>
<channel name="xfce4-panel" version="1.0">
  <property name="configver" type="int" value="2"/>
  <property name="panels" type="array">
    <value type="int" value="1"/>
    <property name="panel-1" type="empty">
      <property name="position" type="string" value="p=6;x=0;y=0"/>
      <property name="length" type="uint" value="100"/>
      <property name="position-locked" type="bool" value="true"/>
      <property name="size" type="uint" value="30"/>
      <property name="icon-size" type="uint" value="0"/>
      <property name="plugin-ids" type="array">
        <value type="int" value="1"/>
        <value type="int" value="2"/>
      </property>
    </property>
  </property>
  <property name="plugins" type="empty">
    <property name="plugin-1" type="string" value="separator">
      <property name="expand" type="bool" value="true"/>
      <property name="style" type="uint" value="0"/>
    </property>
    <property name="plugin-2" type="string" value="systray"/>
  </property>
</channel>
PANEL

    "$xfconfd" >"$dir/logs/xfconfd.log" 2>&1 &
    echo $! >>"$dir/pids"
    deadline_wait 10 bus_has_owner org.xfce.Xfconf || { echo "xfconfd did not start" >&2; return 1; }

    # NO_AT_BRIDGE: no accessibility bus of its own; the settings back end in
    # memory: nothing to start on the bus for it.
    NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory GIO_USE_VFS=local \
        xfce4-panel --sm-client-disable >"$dir/logs/xfce4-panel.log" 2>&1 &
    echo $! >>"$dir/pids"
    # Ready when its tray has registered as a StatusNotifierItem host, and
    # owns the XEmbed tray selection.
    deadline_wait 10 sni_host_registered || { echo "tray did not start" >&2; return 1; }
    "$xwait" tray 10 || { echo "tray did not start" >&2; return 1; }
}

# start_bus SOCKET NAME [SERVICES [TYPE]]: a bus on SOCKET that starts nothing
# by itself (no service activation): everything on it is started, and
# stopped, here; or, given a folder SERVICES, only the services described
# there. TYPE is session (the default) or system. Its configuration and log
# are named after NAME.
start_bus() {
    local services=
    [[ -z ${3:-} ]] || services="<servicedir>$3</servicedir>"
    cat >"$dir/$2.conf" <<BUS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>${4:-session}</type>
  <listen>unix:path=$1</listen>
  $services
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
BUS
    rm -f "$1"
    dbus-daemon --config-file="$dir/$2.conf" --nofork --nopidfile >"$dir/logs/$2.log" 2>&1 &
    echo $! >>"$dir/pids"
    DBUS_SESSION_BUS_ADDRESS="unix:path=$1" deadline_wait 10 bus_has_owner org.freedesktop.DBus ||
        { echo "$2 bus did not start" >&2; return 1; }
}

# desktop_bus [SERVICES]: the desktop's session bus (see start_bus), named for
# what starts from here on and in the env file.
desktop_bus() {
    start_bus "$dir/runtime/bus" dbus "${1:-}"
    export DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/runtime/bus"
    bus_env="export DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS"
}

# GNOME Shell 43 on X11, as the window manager (mutter) and the top bar. It
# runs on a session bus that starts only the two services it needs (the
# settings store and the extensions' helper; the program's own bus
# traffic goes to no one else), and a system bus of its own: where
# /run/systemd/seats exists it asks logind for the seat, and ends when no
# logind answers. With the AppIndicator extension enabled before it starts,
# it shows StatusNotifierItems in the top bar and keeps the watcher itself;
# stock GNOME has no tray of either kind. It opens its overview as it
# starts, which holds the keyboard: the desktop is ready once it is closed.
start_gnome() {
    start_x_server
    gnome_buses
    # No accessibility bus of its own, nor an input method.
    NO_AT_BRIDGE=1 XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=x11 \
        gnome-shell --x11 --replace --sm-disable >"$dir/logs/gnome-shell.log" 2>&1 &
    echo $! >>"$dir/pids"
    "$xwait" wm 30 || { echo "GNOME Shell did not start" >&2; return 1; }
    gnome_ready || return 1
    display_env="export XDG_CURRENT_DESKTOP=GNOME
export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SYSTEM_BUS_ADDRESS"
}

# GNOME Shell as a Wayland compositor, with the XWayland it starts beside it
# (at the first free display, reading the auth file it writes). Its screen
# is a window on a private Xvfb, as weston's is (see start_weston), whose
# keyboard and pointer are the compositor's seat. The env file names the
# compositor (WAYLAND_DISPLAY), XWayland (DISPLAY, XAUTHORITY) and the Xvfb
# (VOX_SEAT_DISPLAY), and leaves QT_QPA_PLATFORM unset.
gnome_x_display() {
    sed -n 's/.*Using public X11 display :\([0-9][0-9]*\),.*/\1/p' "$dir/logs/gnome-shell.log" | grep .
}
start_gnome_wayland() {
    start_x_server
    export VOX_SEAT_DISPLAY=$DISPLAY WAYLAND_DISPLAY=wayland-gnome
    rm -f "$dir/runtime/$WAYLAND_DISPLAY" "$dir/runtime/$WAYLAND_DISPLAY.lock" "$dir/runtime"/.mutter-Xwaylandauth.*
    gnome_buses
    MUTTER_DEBUG_DUMMY_MODE_SPECS=1024x768 NO_AT_BRIDGE=1 XDG_CURRENT_DESKTOP=GNOME \
        XDG_SESSION_TYPE=wayland gnome-shell --nested --wayland-display "$WAYLAND_DISPLAY" \
        --sm-disable >"$dir/logs/gnome-shell.log" 2>&1 &
    echo $! >>"$dir/pids"
    deadline_wait 30 gnome_x_display || { echo "GNOME Shell did not start XWayland" >&2; return 1; }
    DISPLAY=:$(gnome_x_display | head -n 1)
    local auth
    auth=$(ls "$dir/runtime"/.mutter-Xwaylandauth.* 2>/dev/null | head -n 1)
    [[ -n $auth ]] || { echo "no auth file for XWayland" >&2; return 1; }
    export XAUTHORITY=$auth
    "$xwait" wm 30 || { echo "XWayland did not start" >&2; return 1; }
    gnome_ready || return 1
    display_env="unset QT_QPA_PLATFORM
export XAUTHORITY=$XAUTHORITY
export WAYLAND_DISPLAY=$WAYLAND_DISPLAY
export VOX_SEAT_DISPLAY=$VOX_SEAT_DISPLAY
export XDG_CURRENT_DESKTOP=GNOME
export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SYSTEM_BUS_ADDRESS"
}

# gnome_buses: the buses GNOME Shell runs on, and the extensions it is to load.
gnome_buses() {
    local services=$dir/services name
    rm -rf "$services"
    mkdir -p "$services"
    for name in ca.desrt.dconf org.gnome.Shell.Extensions; do
        cp "/usr/share/dbus-1/services/$name.service" "$services/" ||
            { echo "no $name service (packages dconf-service, gnome-shell)" >&2; return 1; }
    done
    desktop_bus "$services"
    start_bus "$dir/runtime/sbus" system-bus "" system
    # A first start: no settings kept from an earlier desktop in this folder.
    rm -rf "$HOME/.config" "$HOME/.local" "$HOME/.cache"
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$dir/runtime/sbus"

    : "${VOX_SESSION_TRAY:=appindicator}"
    local extensions="[]"
    case $VOX_SESSION_TRAY in
    appindicator) extensions="['ubuntu-appindicators@ubuntu.com']" ;;
    none) ;;
    *) echo "GNOME's tray is appindicator or none, not '$VOX_SESSION_TRAY'" >&2; return 1 ;;
    esac
    # No notices over the screen (it tells of a start outside a display
    # manager, say) that would cover what the tests look at.
    gsettings set org.gnome.shell enabled-extensions "$extensions" &&
        gsettings set org.gnome.desktop.notifications show-banners false ||
        { echo "GNOME's settings could not be made" >&2; return 1; }
}
# gnome_ready: the overview it opened at start is closed (asking it while it
# opens is undone as the opening ends, so it is waited for), and the
# extension, when there is one, keeps the watcher.
overview_is() { # true|false
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Get org.gnome.Shell OverviewActive | grep -q "<$1>"
}
close_overview() {
    gdbus call --session --dest org.gnome.Shell --object-path /org/gnome/Shell \
        --method org.freedesktop.DBus.Properties.Set org.gnome.Shell OverviewActive '<false>' &&
        overview_is false
}
gnome_ready() {
    deadline_wait 30 overview_is true || { echo "GNOME Shell did not open its overview" >&2; return 1; }
    deadline_wait 10 close_overview || { echo "GNOME Shell's overview stayed open" >&2; return 1; }
    if [[ $VOX_SESSION_TRAY == appindicator ]]; then
        deadline_wait 20 sni_host_registered || { echo "the AppIndicator extension did not start" >&2; return 1; }
    fi
}

# KDE Plasma 5 on X11 without its session manager: the activity manager
# (without which plasmashell draws nothing, and kded's first start waits on
# an update of the activities' history), kded (which keeps the
# StatusNotifierItem watcher, a module that the session would load in its
# second phase), the kwin window manager without compositing, then, as the
# tray, plasmashell, which gives a HOME with no settings its default panel
# along the bottom, the system tray at its right end.
start_plasma() {
    start_x_server
    desktop_bus
    rm -rf "$HOME/.config" "$HOME/.local" "$HOME/.cache" # a user's first start
    export XDG_CURRENT_DESKTOP=KDE KDE_SESSION_VERSION=5 KDE_FULL_SESSION=true
    local f activities=
    for f in /usr/lib/*/libexec/kactivitymanagerd /usr/libexec/kactivitymanagerd; do
        [[ -x $f ]] && { activities=$f; break; }
    done
    [[ -n $activities ]] || { echo "kactivitymanagerd not found (package kactivitymanagerd)" >&2; return 1; }
    "$activities" >"$dir/logs/kactivitymanagerd.log" 2>&1 &
    echo $! >>"$dir/pids"
    deadline_wait 20 bus_has_owner org.kde.ActivityManager ||
        { echo "the activity manager did not start" >&2; return 1; }
    kded5 >"$dir/logs/kded5.log" 2>&1 &
    echo $! >>"$dir/pids"
    deadline_wait 20 bus_has_owner org.kde.kded5 || { echo "kded did not start" >&2; return 1; }
    gdbus call --session --timeout 20 --dest org.kde.kded5 --object-path /kded \
        --method org.kde.kded5.loadModule statusnotifierwatcher >/dev/null &&
        bus_has_owner org.kde.StatusNotifierWatcher || { echo "kded's watcher did not start" >&2; return 1; }
    KWIN_COMPOSE=N kwin_x11 >"$dir/logs/kwin_x11.log" 2>&1 &
    echo $! >>"$dir/pids"
    "$xwait" wm 30 || { echo "kwin did not start" >&2; return 1; }
    : "${VOX_SESSION_TRAY:=plasmashell}"
    display_env="export XDG_CURRENT_DESKTOP=KDE
export KDE_SESSION_VERSION=5
export KDE_FULL_SESSION=true"
}

# plasmashell, with its panel; ready when its tray has taken a host's name
# on the bus (the watcher says a host is there even with none).
start_plasmashell() {
    plasmashell --no-respawn >"$dir/logs/plasmashell.log" 2>&1 &
    echo $! >>"$dir/pids"
    deadline_wait 60 sni_host_named || { echo "plasmashell's tray did not start" >&2; return 1; }
}
sni_host_named() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.ListNames | grep -q "'org.kde.StatusNotifierHost-"
}

# LXQt's panel along the bottom with its status-notifier plugin, the host
# and the watcher both, on a session bus of the desktop's own.
start_lxqt_panel() {
    desktop_bus
    export XDG_CONFIG_HOME="$HOME/.config"
    mkdir -p "$XDG_CONFIG_HOME/lxqt"
    cat >"$XDG_CONFIG_HOME/lxqt/panel.conf" <<'PANEL'
[General]
__userfile__=true

[panel1]
plugins=statusnotifier
position=Bottom
desktop=0

[statusnotifier]
alignment=Right
type=statusnotifier
PANEL
    NO_AT_BRIDGE=1 XDG_CURRENT_DESKTOP=LXQt lxqt-panel >"$dir/logs/lxqt-panel.log" 2>&1 &
    echo $! >>"$dir/pids"
    deadline_wait 10 sni_host_named || { echo "lxqt-panel's tray did not start" >&2; return 1; }
    display_env="export XDG_CURRENT_DESKTOP=LXQt"
}

# set_sound_bus ADDRESS: sound_cmd runs a sound server, or its client, with
# no display and with the bus at ADDRESS named outright: with none named,
# libdbus would start a bus through the display (dbus-launch --autolaunch)
# that every program on that display then shares, and a second pulseaudio on
# it finds its name taken and exits. A command, not a function: what is
# started in the background keeps the pid that goes on the list.
set_sound_bus() {
    sound_cmd=(env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS="$1")
}

start_pulseaudio() {
    # A bus no one serves: pulseaudio goes on without one.
    set_sound_bus "unix:path=$dir/runtime/no-bus"
    "${sound_cmd[@]}" pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disable-shm=yes \
        -L "module-native-protocol-unix socket=$dir/pulse.sock auth-anonymous=1" \
        -L "module-null-sink sink_name=vox format=u8 rate=11025 channels=1" \
        >"$dir/logs/pulse.log" 2>&1 &
    echo $! >>"$dir/pids"
    export PULSE_SERVER="unix:$dir/pulse.sock"
    # The socket appears while the server loads its modules, but connections
    # are served only after all of them: a client that connects finds the sink.
    deadline_wait 10 test -S "$dir/pulse.sock" || { echo "audio server did not start" >&2; return 1; }
}

# PipeWire as a desktop runs it: the pipewire daemon, the wireplumber session
# manager (which needs a session bus) and pipewire-pulse, the PulseAudio
# server the program talks to. Their sockets go in a run folder of their own;
# the sink is made through pipewire-pulse, as a user would. The graph keeps
# its own rate (48 kHz) and the idle sink suspends, as on a desktop.
start_pipewire() {
    local run=$dir/audio
    mkdir -p "$run"
    chmod 700 "$run"
    rm -rf "$run/pulse" "$run"/pipewire-0*
    start_bus "$run/bus" audio-bus
    set_sound_bus "unix:path=$run/bus"
    XDG_RUNTIME_DIR=$run "${sound_cmd[@]}" pipewire >"$dir/logs/pipewire.log" 2>&1 &
    echo $! >>"$dir/pids"
    deadline_wait 10 test -S "$run/pipewire-0" || { echo "pipewire did not start" >&2; return 1; }
    XDG_RUNTIME_DIR=$run "${sound_cmd[@]}" wireplumber >"$dir/logs/wireplumber.log" 2>&1 &
    echo $! >>"$dir/pids"
    XDG_RUNTIME_DIR=$run "${sound_cmd[@]}" pipewire-pulse >"$dir/logs/pipewire-pulse.log" 2>&1 &
    echo $! >>"$dir/pids"
    export PULSE_SERVER="unix:$run/pulse/native"
    deadline_wait 10 "${sound_cmd[@]}" pactl info || { echo "pipewire-pulse did not start" >&2; return 1; }
    "${sound_cmd[@]}" pactl load-module module-null-sink sink_name=vox format=u8 rate=11025 channels=1 \
        >/dev/null || { echo "no sink could be made" >&2; return 1; }
    deadline_wait 10 "${sound_cmd[@]}" pactl set-default-sink vox ||
        { echo "the sink is not the default" >&2; return 1; }
}

bus_has_owner() { # NAME
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}
sni_host_registered() {
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher \
        IsStatusNotifierHostRegistered | grep -q true
}

start() {
    mkdir -p "$dir/runtime" "$dir/home" "$dir/logs"
    chmod 700 "$dir/runtime"
    stop # a desktop still running from an earlier start in this folder
    : >"$dir/pids"
    rm -f "$dir/display" "$dir/pulse.sock" # left by a desktop that was not stopped
    trap 'stop' ERR

    export XDG_RUNTIME_DIR="$dir/runtime" HOME="$dir/home"
    display_env= bus_env=
    case ${VOX_SESSION_DISPLAY:-xvfb} in
    xvfb) start_xvfb ;;
    weston) start_weston ;;
    gnome) start_gnome ;;
    gnome-wayland) start_gnome_wayland ;;
    plasma) start_plasma ;;
    *) echo "unknown display '$VOX_SESSION_DISPLAY' (xvfb, weston, gnome, gnome-wayland or plasma)" >&2; return 1 ;;
    esac

    case ${VOX_SESSION_TRAY:-tint2} in
    tint2) start_tint2 ;;
    xfce4-panel) start_xfce_panel ;;
    lxqt-panel) start_lxqt_panel ;;
    appindicator) ;; # GNOME Shell's own, started with it
    plasmashell) start_plasmashell ;;
    none) ;;
    *) echo "unknown tray '$VOX_SESSION_TRAY' (tint2, xfce4-panel, lxqt-panel, appindicator, plasmashell or none)" >&2; return 1 ;;
    esac

    case ${VOX_SESSION_AUDIO:-pulseaudio} in
    pulseaudio) start_pulseaudio ;;
    pipewire) start_pipewire ;;
    *) echo "unknown sound server '$VOX_SESSION_AUDIO' (pulseaudio or pipewire)" >&2; return 1 ;;
    esac

    cat >"$dir/env" <<ENV
export DISPLAY=$DISPLAY
export XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR
export HOME=$HOME
export PULSE_SERVER=$PULSE_SERVER
export QT_QPA_PLATFORM=xcb
ENV
    [[ -z $bus_env ]] || echo "$bus_env" >>"$dir/env"
    [[ -z $display_env ]] || echo "$display_env" >>"$dir/env"
    trap - ERR
}

case $cmd in
start) start ;;
stop) stop ;;
*) echo "usage: session.sh start|stop DIR" >&2; exit 2 ;;
esac
