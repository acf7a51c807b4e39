# On a screen scaled by 2 (QT_SCALE_FACTOR=2) the tray menu opens at the
# pointer (X gives the pointer in device pixels, Qt places in logical ones);
# a screenshot of the keypad at 2x is kept with the output.
source "$(dirname "$0")/../lib.sh"
source "$(dirname "$0")/../faults/common.bash"

desk_start
QT_SCALE_FACTOR=2 vox_start scaled
import -window "$keypad_win" "$VOX_OUT/keypad-2x.png"
read -r tx ty < <(tray_centre)
# The menu opens above the pointer at the bottom of the screen: look at its
# bottom-left corner there, at its top-left corner otherwise. The tray sits
# at the screen's right edge, so the menu may be pushed left to fit.
tray_menu_open
read -r px py < <(xdotool getmouselocation | awk -F'[: ]' '{print $2, $4}')
read -r mx my mw mh < <(geometry "$menu_win")
dx=$((mx - px)) dy=$((my - py))
# Above the pointer: Qt keeps it inside the part of the screen the panel
# leaves, a few pixels higher.
((my + mh <= py && my + mh >= py - 30)) && dy=0
echo "pointer $px,$py; menu at $mx,$my (${mw}x$mh)"
screen_w=$(xwininfo -root | awk '/Width:/{print $2}')
((mx + mw == screen_w && mx <= px)) && dx=0
((dx * dx <= 100 && dy * dy <= 100)) ||
    fail "the menu opened at $mx,$my (${mw}x$mh), not at the pointer $px,$py"
press Escape
kill -TERM "$vox_pid"
vox_expect_exit_zero
