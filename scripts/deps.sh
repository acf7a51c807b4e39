#!/usr/bin/env bash
# Installs the Debian packages that are missing. Usage: deps.sh build|test
# "build" is what scripts/run needs: on a machine with no display, also the
# virtual desktop it runs the program in.
set -euo pipefail

build_pkgs=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-qpa-plugins qt6-wayland libpulse-dev
            libx11-dev libxcb1-dev libgl-dev fonts-liberation2)
desktop_pkgs=(xvfb openbox tint2 pulseaudio)
test_pkgs=(libgtest-dev clang clang-format libclang-rt-14-dev "${desktop_pkgs[@]}" xauth xdotool x11-utils
           x11-xserver-utils wmctrl pulseaudio-utils libspandsp-dev multimon-ng sox imagemagick valgrind
           desktop-file-utils xfce4-panel xfconf dbus libglib2.0-bin xdg-utils xclip)
# A Wayland session for the end-to-end tests: the weston compositor with XWayland.
test_pkgs+=(weston xwayland)
# PipeWire in place of PulseAudio, for the sound tests.
test_pkgs+=(pipewire pipewire-pulse wireplumber)
# A screen reader's view of the program: the accessibility bus and its Python client.
test_pkgs+=(at-spi2-core python3-pyatspi)
# The package and what the desktop reads of the program: the Debian package
# built and checked, the software-centre description, the manual page, the
# SVG icon drawn, the autostart entry run as a session starts it.
test_pkgs+=(dpkg-dev fakeroot lintian appstream man-db groff-base librsvg2-bin dex)
# The desktops people use, for the end-to-end tests: GNOME Shell with and
# without its AppIndicator extension (gjs runs the extensions' helper; the
# settings live in dconf), KDE Plasma (plasma-desktop holds the default
# panel; kwin, kded and the activity manager are started by the test
# desktop) and LXQt's panel.
test_pkgs+=(gnome-shell gnome-shell-extension-appindicator gjs dconf-service dconf-gsettings-backend
            libgl1-mesa-dri plasma-workspace plasma-desktop kwin-x11 kded5 kactivitymanagerd breeze
            lxqt-panel)

want=("${build_pkgs[@]}")
if [[ "${1:-build}" == test ]]; then
    want+=("${test_pkgs[@]}")
elif [[ -z ${DISPLAY:-}${WAYLAND_DISPLAY:-} ]]; then
    want+=("${desktop_pkgs[@]}")
fi

missing=()
for p in "${want[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
"${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
