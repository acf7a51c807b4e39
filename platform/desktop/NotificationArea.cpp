/*
 * Passes the Shell_ functions on to the current notification area and supplies Qt's tray as the
 * default one.
 */
#include "platform/desktop/NotificationArea.h"

#include "platform/desktop/QtNotificationArea.h"

NotificationArea::~NotificationArea() = default;

bool NotificationArea::iconInTray(HWND, UINT)
{
    return false;
}

bool NotificationArea::setIconMenu(HWND, UINT, QMenu *)
{
    return false;
}

template <> NotificationArea &ServiceSlot<NotificationArea>::fallback()
{
    static QtNotificationArea tray;
    return tray;
}

BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA *data)
{
    // Null data gives FALSE before the service is looked up.
    return data && NotificationArea::current().notifyIcon(message, *data);
}

// An area that doesn't override the base method answers FALSE here.
BOOL Shell_IconInTray(HWND hWnd, UINT uID)
{
    return NotificationArea::current().iconInTray(hWnd, uID);
}

BOOL Shell_SetIconMenu(HWND hWnd, UINT uID, QMenu *menu)
{
    return NotificationArea::current().setIconMenu(hWnd, uID, menu);
}
