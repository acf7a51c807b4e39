#pragma once

#include "platform/desktop/WinDef.h"

class QMenu;

// Icons in the notification area (system tray) of the taskbar.

inline constexpr UINT NIF_MESSAGE = 1; // uCallbackMessage is valid
inline constexpr UINT NIF_ICON = 2;    // hIcon is valid
inline constexpr UINT NIF_TIP = 4;     // szTip is valid

inline constexpr DWORD NIM_ADD = 0;
inline constexpr DWORD NIM_MODIFY = 1;
inline constexpr DWORD NIM_DELETE = 2;

// One icon, known by (hWnd, uID).
struct NOTIFYICONDATAA {
    DWORD cbSize = sizeof(NOTIFYICONDATAA); // not checked
    HWND hWnd = 0;                          // where mouse notifications go
    UINT uID = 0;
    UINT uFlags = 0;           // NIF_ flags: which of the fields below count
    UINT uCallbackMessage = 0; // posted to hWnd as (uCallbackMessage, uID, mouse message)
    HICON hIcon = nullptr;     // copied; null shows an empty slot
    char szTip[64] = {};       // UTF-8, up to the first NUL or all 64 bytes
};

// NIM_ADD puts a new icon into the area: FALSE when the icon exists. With no
// tray there yet the icon is kept and shown as soon as a tray comes. NIM_MODIFY changes the fields
// uFlags names of an existing icon; NIM_DELETE removes it (both FALSE for an unknown icon). Mouse
// notifications are posted with PostMessageA: a click as WM_LBUTTONUP; a double-click as
// WM_LBUTTONDBLCLK then WM_LBUTTONUP (after the click of its first press); a right click as
// WM_RBUTTONUP, sent when the button goes down. Other buttons are not reported. User-interface
// thread.
BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA *data);

// Whether a tray shows the icon now: FALSE for an unknown icon, one that
// waits for a tray, or one whose tray has gone.
BOOL Shell_IconInTray(HWND hWnd, UINT uID);

// The menu that a tray drawing menus itself (a StatusNotifierItem host,
// over DBusMenu) shows for the icon; menu stays the caller's and must
// outlive the icon or be replaced first. Other trays report the right click
// instead. FALSE for an unknown icon.
BOOL Shell_SetIconMenu(HWND hWnd, UINT uID, QMenu *menu);
