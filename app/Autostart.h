#pragma once

#include <QString>

// Starting at login, through the desktop's autostart entry
// ($XDG_CONFIG_HOME/autostart/voxaline.desktop, as the XDG autostart
// specification places it), and how such a start shows the keypad (the
// group [startup] of ~/.config/voxaline/voxaline.conf). A settings window
// can offer both as check boxes.

// The option the entry starts the program with, so that it knows a start
// at login from the user's own.
inline constexpr char AtLoginOption[] = "--at-login";

QString autostartEntryPath();

// Whether the entry is there and not switched off (Hidden).
bool startsAtLogin();

// Writes the entry that starts exePath at login, or removes it (and, where
// the system starts the program for everyone, writes one that switches that
// off). Returns what went wrong, or an empty string.
QString setStartsAtLogin(bool on, const QString &exePath);

// The setting "start hidden in the tray": a start at login leaves the keypad
// hidden if a tray takes the icon. False unless set ([startup] hidden).
bool startsHiddenAtLogin();
// Returns what went wrong, or an empty string.
QString setStartsHiddenAtLogin(bool hidden);
