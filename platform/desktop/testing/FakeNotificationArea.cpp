/*
 * Stores a copy of each notifyIcon request and reads accept only after onCall, which may therefore
 * change the answer.
 */
#include "platform/desktop/testing/FakeNotificationArea.h"

#include <cstring>

std::string FakeNotificationArea::Call::tip() const
{
    // The bound covers a tip that fills szTip without a NUL.
    return {data.szTip, strnlen(data.szTip, sizeof data.szTip)};
}

bool FakeNotificationArea::notifyIcon(DWORD message, const NOTIFYICONDATAA &data)
{
    calls.push_back({message, data});
    if (onCall)
        onCall(calls.back());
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
