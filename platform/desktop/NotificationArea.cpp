#include "platform/desktop/NotificationArea.h"

#include "platform/desktop/QtNotificationArea.h"

#include <atomic>

namespace {
std::atomic<NotificationArea *> installed{nullptr};
} // namespace

NotificationArea::~NotificationArea() = default;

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
