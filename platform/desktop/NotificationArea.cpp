#include "platform/desktop/NotificationArea.h"

#include "platform/desktop/QtNotificationArea.h"

#include <atomic>

namespace {
std::atomic<NotificationArea *> installed{nullptr};
} // namespace

NotificationArea::~NotificationArea() = default;

bool NotificationArea::iconInTray(HWND, UINT)
{
    return false;
}

bool NotificationArea::setIconMenu(HWND, UINT, QMenu *)
{
    return false;
}

NotificationArea &NotificationArea::current()
{
    if (NotificationArea *area = installed.load())
        return *area;
    static QtNotificationArea tray;
    return tray;
}

NotificationArea *NotificationArea::install(NotificationArea *area)
{
    return installed.exchange(area);
}

BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA *data)
{
    return data && NotificationArea::current().notifyIcon(message, *data);
}

BOOL Shell_IconInTray(HWND hWnd, UINT uID)
{
    return NotificationArea::current().iconInTray(hWnd, uID);
}

BOOL Shell_SetIconMenu(HWND hWnd, UINT uID, QMenu *menu)
{
    return NotificationArea::current().setIconMenu(hWnd, uID, menu);
}
