# The suite of GNOME Shell with the AppIndicator extension
# (gnome_appindicator.sh), GNOME Shell now a Wayland compositor and the
# program on the XWayland it starts (mutter is XWayland's window manager):
# the keypad's frame centred, the icon's clicks and menu, Alt+F4, the
# position kept, a second start, Unload, 2x.
gnome_display=gnome-wayland
source "$(dirname "$0")/gnome_appindicator.sh"
