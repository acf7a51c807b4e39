#pragma once

#include "platform/desktop/NotificationArea.h"

#include <QPointer>
#include <QRect>

#include <functional>
#include <map>
#include <utility>

class QSystemTrayIcon;

// The notification area through QSystemTrayIcon. Under X11 Qt embeds each
// icon into the tray by XEmbed, and docks it again by itself when the tray
// restarts. Needs the QApplication object.
class QtNotificationArea final : public NotificationArea {
public:
    // available tells whether a tray is there to take an icon;
    // QSystemTrayIcon::isSystemTrayAvailable by default.
    explicit QtNotificationArea(std::function<bool()> available = {});
    ~QtNotificationArea() override;

    bool notifyIcon(DWORD message, const NOTIFYICONDATAA &data) override;

    // The icon known by (window, id), or null.
    QSystemTrayIcon *icon(HWND window, UINT id) const;

private:
    struct Entry {
        QPointer<QSystemTrayIcon> icon;
        UINT callbackMessage = 0;
        bool notify = false; // a callback message was given
    };
    using Key = std::pair<HWND, UINT>;

    static void apply(Entry &entry, const NOTIFYICONDATAA &data);

    std::function<bool()> m_available;
    std::map<Key, Entry> m_icons;
};
