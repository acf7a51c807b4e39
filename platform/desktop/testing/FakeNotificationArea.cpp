#include "platform/desktop/testing/FakeNotificationArea.h"

#include <cstring>

std::string FakeNotificationArea::Call::tip() const
{
    return {data.szTip, strnlen(data.szTip, sizeof data.szTip)};
}

FakeNotificationArea::FakeNotificationArea() : m_previous(NotificationArea::install(this)) {}

FakeNotificationArea::~FakeNotificationArea()
{
    NotificationArea::install(m_previous);
}

bool FakeNotificationArea::notifyIcon(DWORD message, const NOTIFYICONDATAA &data)
{
    calls.push_back({message, data});
    return accept;
}

bool FakeNotificationArea::iconInTray(HWND, UINT)
{
    return inTray;
}

bool FakeNotificationArea::setIconMenu(HWND, UINT, QMenu *given)
{
    menu = given;
    return accept;
}
