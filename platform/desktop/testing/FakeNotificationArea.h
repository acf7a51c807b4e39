#pragma once

#include "platform/desktop/NotificationArea.h"

#include <functional>
#include <string>
#include <vector>

// A notification area that records every request and answers accept,
// installed while it lives.
class FakeNotificationArea final : public NotificationArea {
public:
    struct Call {
        DWORD message = 0;
        NOTIFYICONDATAA data;
        std::string tip() const; // szTip up to its NUL
    };

    bool notifyIcon(DWORD message, const NOTIFYICONDATAA &data) override;
    bool iconInTray(HWND window, UINT id) override;
    bool setIconMenu(HWND window, UINT id, QMenu *menu) override;

    bool accept = true;
    bool inTray = true;    // what iconInTray answers
    QMenu *menu = nullptr; // the last menu given
    std::vector<Call> calls;
    // Told of each request as it is logged.
    std::function<void(const Call &call)> onCall;

private:
    ScopedInstall<NotificationArea> m_installed{this};
};
