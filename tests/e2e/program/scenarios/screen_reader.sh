# What a screen reader finds, over AT-SPI on an accessibility bus of the
# scenario's own: the keypad window is a frame whose twelve keys are named
# after their faces ("2 ABC", "star", "pound") and whose command keys after
# their captions, its banner two labels with their text; nothing in it claims
# a place outside the window, and the twelve hidden twins are not in the tree
# while the focus is elsewhere. Tab round the whole window announces each
# focus by name, a twin as the key it plays for, at that key's place. The
# About window is a dialog whose text can be read; the tray menu's items
# keep their names.
source "$(dirname "$0")/../lib.sh"
atspi_tool=$VOX_SOURCE_DIR/tests/e2e/program/tools/atspi.py
atspi() { /usr/bin/python3 "$atspi_tool" "$@"; }

# A session bus with the accessibility bus on it, as a desktop session has.
# The bus launcher gets no display, so that the X server's root window keeps
# no address of a bus that ends with this scenario.
dbus-daemon --session --nofork --print-address=3 3>"$VOX_OUT/bus" >"$VOX_OUT/bus.log" 2>&1 &
bus_pid=$!
wait_for 10 "the session bus runs" grep -q . "$VOX_OUT/bus"
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$VOX_OUT/bus")
env -u DISPLAY /usr/libexec/at-spi-bus-launcher --launch-immediately >"$VOX_OUT/at-spi.log" 2>&1 &
launcher_pid=$!
a11y_stop() {
    vox_cleanup
    kill "${focus_pid:-}" "$launcher_pid" "$bus_pid" 2>/dev/null || true
}
trap a11y_stop EXIT
bus_has() {
    gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}
wait_for 10 "the accessibility bus runs" bus_has org.a11y.Bus

# Focus events are listened for before the program starts, so that it sends
# every one of them.
focus_log=$VOX_OUT/focus.log
/usr/bin/python3 "$atspi_tool" focus Voxaline >"$focus_log" 2>"$VOX_OUT/focus.err" &
focus_pid=$!
wait_for 10 "the focus listener is registered" grep -q listening "$focus_log"

export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
vox_start reader
activate "$keypad_win"
wait_for 10 "the keypad window is in the accessible tree" atspi "$vox_pid" Voxaline

# expect_tree WHAT EXPECTED COMMAND...: the tree COMMAND prints is EXPECTED.
expect_tree() {
    local what=$1 expected=$2 got
    shift 2
    got=$("$@") || fail "no accessible tree of $what"
    [[ $got == "$expected" ]] ||
        fail "the accessible tree of $what differs:$(diff <(echo "$expected") <(echo "$got"))"
}
expect_tree "the keypad window" "\
frame 'Voxaline'
  panel ''
    push button 'About'
    push button 'Hide'
  panel ''
    push button '1'
    push button '2 ABC'
    push button '3 DEF'
    push button '4 GHI'
    push button '5 JKL'
    push button '6 MNO'
    push button '9 WXYZ'
    push button '8 TUV'
    push button '7 PQRS'
    push button 'pound'
    push button '0'
    push button 'star'
  panel ''
    label 'VOXALINE'
    label '1.5'" atspi "$vox_pid" Voxaline

# Tab round the window: the About key has the focus from the start.
focus_count() { grep -cv '^listening$' "$focus_log"; }
focus_lines() { (($(focus_count) >= $1)); }
wait_for 10 "the About key's focus is announced" focus_lines 1
names=(About Hide "2 ABC" 1 "2 ABC" "3 DEF" "4 GHI" "5 JKL" "6 MNO" "9 WXYZ" "8 TUV" "7 PQRS"
       pound 0 star 1 "3 DEF" "4 GHI" "5 JKL" "6 MNO" "9 WXYZ" "8 TUV" "7 PQRS" pound 0 star
       About)
for ((i = 1; i < ${#names[@]}; i++)); do
    press Tab
    wait_for 10 "focus $((i + 1)) is announced" focus_lines $((i + 1))
done
expected=$(printf "push button '%s'\n" "${names[@]}")
got=$(grep -v '^listening$' "$focus_log")
[[ $got == "$expected" ]] || fail "Tab round the window announced:$(diff <(echo "$expected") <(echo "$got"))"

# About, opened by its key's mnemonic: a dialog, its text read from the memo.
# What it does not show (the memo's scroll bars) claims no place.
type_text a
wait_for 5 "About is open" viewable "$about_win"
about_shown() {
    about=$(atspi "$vox_pid" "About Voxaline") && [[ ${about%%$'\n'*} == "dialog 'About Voxaline'" ]]
}
wait_for 10 "About is shown in the accessible tree" about_shown # leaves $about as read
[[ $about != *outside* ]] || fail "an object of About claims a place outside it: $about"
expect_tree "the About window" "\
dialog 'About Voxaline'
  panel ''
    text '' \"Voxaline  version 1.5  for Windows'95\"
      filler ''
  push button 'Close'" grep -v hidden <<<"$about"
press alt+c
wait_for 5 "Alt+C closed About" unmapped "$about_win"

# The tray menu: its items announced as the arrow keys reach them.
tray_menu_open
announced=$(focus_count)
press Down
wait_for 5 "the first item is announced" focus_lines $((announced + 1))
press Down
wait_for 5 "the second item is announced" focus_lines $((announced + 2))
got=$(grep -v '^listening$' "$focus_log" | tail -n +$((announced + 1)))
[[ $got == "menu item 'Show Voxaline'"$'\n'"menu item 'Unload Voxaline'" ]] ||
    fail "the tray menu's items were announced as: $got"
press Escape
wait_for 5 "Escape closed the menu" no_popup_menu "$vox_pid"

kill -TERM "$vox_pid"
vox_expect_exit_zero
