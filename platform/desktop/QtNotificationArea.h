#pragma once

#include "platform/desktop/NotificationArea.h"

#include <QIcon>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>

class QMenu;
class QObject;
class QSystemTrayIcon;
class TrayWatch;

// The notification area through QSystemTrayIcon. Qt shows an icon in one of
// two kinds of tray, and decides which once, when the process makes its
// first icon: a StatusNotifierItem host on the session bus (an item there,
// clicked through D-Bus), else an XEmbed tray (a small window embedded in
// it, which Qt docks again by itself when that tray restarts). An icon added
// while there is no tray waits, and is made as soon as one comes; an item
// is registered again when the host comes back. Both are told by a
// TrayWatch, with no polling. Needs the QApplication object.
class QtNotificationArea final : public NotificationArea {
public:
    // What trays are there now.
    struct Trays {
        bool xembed = false;   // an XEmbed tray owns the screen's tray selection
        bool itemHost = false; // a StatusNotifierItem host is registered
    };
    // probe looks at the trays; by default the X server and the session bus,
    // whose news of trays then calls checkTrays.
    explicit QtNotificationArea(std::function<Trays()> probe = {});
    ~QtNotificationArea() override;

    bool notifyIcon(DWORD message, const NOTIFYICONDATAA &data) override;
    bool iconInTray(HWND window, UINT id) override;
    bool setIconMenu(HWND window, UINT id, QMenu *menu) override;

    // The icon known by (window, id), or null while it waits for a tray.
    QSystemTrayIcon *icon(HWND window, UINT id) const;
    // Whether that icon is a StatusNotifierItem.
    bool isItem(HWND window, UINT id) const;

    // Looks at the trays again: makes waiting icons, registers items again
    // with a host that came back.
    void checkTrays();

    static Trays probeTrays();

private:
    struct Entry {
        QPointer<QSystemTrayIcon> icon;
        bool item = false; // a StatusNotifierItem
        UINT callbackMessage = 0;
        bool notify = false; // a callback message was given
        QIcon picture;
        QString tip;
        QPointer<QMenu> menu;
    };
    using Key = std::pair<HWND, UINT>;

    static void apply(Entry &entry, const NOTIFYICONDATAA &data);
    void makeIcon(const Key &key, Entry &entry, const Trays &trays);
    void activated(const Key &key, int reason);

    std::function<Trays()> m_probe;
    std::map<Key, Entry> m_icons;
    Trays m_trays;
    bool m_watchTrays;
    std::unique_ptr<TrayWatch> m_watch;
    // Made with the first XEmbed icon.
    std::unique_ptr<QObject> m_rightPresses;
};
