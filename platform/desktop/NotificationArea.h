#pragma once

#include "platform/ServiceSlot.h"
#include "platform/desktop/ShellAPI.h"

// The notification area behind Shell_NotifyIconA. One is installed at a
// time: Qt's system tray by default, a double in tests.
class NotificationArea : public ServiceSlot<NotificationArea> {
public:
    NotificationArea() = default;
    NotificationArea(const NotificationArea &) = delete;
    NotificationArea &operator=(const NotificationArea &) = delete;
    virtual ~NotificationArea();

    // One request, as Shell_NotifyIconA describes it.
    virtual bool notifyIcon(DWORD message, const NOTIFYICONDATAA &data) = 0;
    // Whether a tray shows the icon now; see Shell_IconInTray.
    virtual bool iconInTray(HWND window, UINT id);
    // See Shell_SetIconMenu.
    virtual bool setIconMenu(HWND window, UINT id, QMenu *menu);
};

template <> NotificationArea &ServiceSlot<NotificationArea>::fallback();
