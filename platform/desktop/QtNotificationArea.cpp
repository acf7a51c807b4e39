#include "platform/desktop/QtNotificationArea.h"

#include "platform/desktop/TrayWatch.h"
#include "platform/desktop/WinUser.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QIcon>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QStringList>
#include <QSystemTrayIcon>
#include <QVariant>

#include <algorithm>
#include <cstring>
#include <xcb/xcb.h>

namespace {

QString tipOf(const NOTIFYICONDATAA &data)
{
    const auto *end = static_cast<const char *>(std::memchr(data.szTip, 0, sizeof data.szTip));
    return QString::fromUtf8(data.szTip, end ? end - data.szTip : qsizetype(sizeof data.szTip));
}

// Qt shows no icon without a picture; the tray gets an empty slot instead.
QIcon pictureOf(HICON icon)
{
    if (icon && !icon->isNull())
        return *icon;
    QPixmap empty(16, 16);
    empty.fill(Qt::transparent);
    return QIcon(empty);
}

bool xembedTrayThere()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return false;
    // Qt docks into the tray of the first screen. The atom is asked once
    // per connection.
    static xcb_connection_t *askedOn = nullptr;
    static xcb_atom_t selection = XCB_ATOM_NONE;
    if (askedOn != c) {
        static const QByteArray name = "_NET_SYSTEM_TRAY_S0";
        xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
        if (!atom)
            return false;
        selection = atom->atom;
        free(atom);
        askedOn = c;
    }
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, selection), nullptr);
    const bool there = owner && owner->owner != XCB_WINDOW_NONE;
    free(owner);
    return there;
}

// A call to the bus itself; an empty reply on failure. A hung bus must not
// hold up the program for long.
QVariant askBus(QDBusConnection &bus, const QString &method, const QString &name)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), method);
    if (!name.isEmpty())
        call << name;
    const QDBusMessage reply = bus.call(call, QDBus::Block, 250);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().first();
}

// A StatusNotifierItem host is there when the watcher says one registered
// (as Qt asks when it makes an icon) and one really runs. Hosts of their own
// take a name on the bus (Plasma's and LXQt's); a panel that is its own
// watcher may take none (GNOME's extension, xfce4-panel's tray) and is
// believed. kded keeps Plasma's watcher running, and saying yes, after
// plasmashell, the host, has gone: there a host counts only by its name.
// Only a bus the session names is asked: looking for one would start one.
bool itemHostThere()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        TrayWatch::WatcherService, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << TrayWatch::WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, 250);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty() ||
        !reply.arguments().first().value<QDBusVariant>().variant().toBool())
        return false;
    const QStringList names = askBus(bus, QStringLiteral("ListNames"), {}).toStringList();
    if (std::any_of(names.begin(), names.end(), TrayWatch::isHostName))
        return true;
    if (!names.contains(QStringLiteral("org.kde.kded5")))
        return true;
    const QString watcher =
        askBus(bus, QStringLiteral("GetNameOwner"), TrayWatch::WatcherService).toString();
    return watcher !=
           askBus(bus, QStringLiteral("GetNameOwner"), QStringLiteral("org.kde.kded5")).toString();
}

// Qt's XEmbed icon takes a right press soon after another one at the same
// place for a double-click, and reports a double-click of that button not
// at all: a right click, Escape and a quick right click again would open no
// menu. Such a press reaches the icon as the press it is.
class RightPressesAsPresses final : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::MouseButtonDblClick)
            return false;
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::RightButton || !watched->inherits("QSystemTrayIconSys"))
            return false;
        QMouseEvent press(QEvent::MouseButtonPress, mouse->position(), mouse->scenePosition(),
                          mouse->globalPosition(), mouse->button(), mouse->buttons(),
                          mouse->modifiers(), mouse->pointingDevice());
        QCoreApplication::sendEvent(watched, &press);
        return true;
    }
};

} // namespace

QtNotificationArea::Trays QtNotificationArea::probeTrays()
{
    return {xembedTrayThere(), itemHostThere()};
}

QtNotificationArea::QtNotificationArea(std::function<Trays()> probe)
    : m_probe(probe ? probe : &QtNotificationArea::probeTrays), m_watchTrays(!probe)
{
}

QtNotificationArea::~QtNotificationArea()
{
    m_watch.reset();
    // Icons are children of the application object, which may have gone first.
    for (auto &[key, entry] : m_icons)
        delete entry.icon.data();
}

QSystemTrayIcon *QtNotificationArea::icon(HWND window, UINT id) const
{
    const auto it = m_icons.find({window, id});
    return it == m_icons.end() ? nullptr : it->second.icon.data();
}

bool QtNotificationArea::isItem(HWND window, UINT id) const
{
    const auto it = m_icons.find({window, id});
    return it != m_icons.end() && it->second.icon && it->second.item;
}

bool QtNotificationArea::notifyIcon(DWORD message, const NOTIFYICONDATAA &data)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const Key key{data.hWnd, data.uID};
    auto it = m_icons.find(key);
    switch (message) {
    case NIM_ADD: {
        if (it != m_icons.end())
            return false;
        Entry &entry = m_icons[key];
        apply(entry, data);
        // With no tray yet the icon waits for one (checkTrays).
        if (m_watchTrays && !m_watch)
            m_watch = std::make_unique<TrayWatch>([this] { checkTrays(); });
        m_trays = m_probe();
        if (m_trays.xembed || m_trays.itemHost)
            makeIcon(key, entry, m_trays);
        return true;
    }
    case NIM_MODIFY:
        if (it == m_icons.end())
            return false;
        apply(it->second, data);
        return true;
    case NIM_DELETE:
        if (it == m_icons.end())
            return false;
        delete it->second.icon.data();
        m_icons.erase(it);
        return true;
    default:
        return false;
    }
}

bool QtNotificationArea::iconInTray(HWND window, UINT id)
{
    const auto it = m_icons.find({window, id});
    if (it == m_icons.end() || !it->second.icon)
        return false;
    m_trays = m_probe();
    return it->second.item ? m_trays.itemHost : m_trays.xembed;
}

bool QtNotificationArea::setIconMenu(HWND window, UINT id, QMenu *menu)
{
    const auto it = m_icons.find({window, id});
    if (it == m_icons.end())
        return false;
    it->second.menu = menu;
    // Only a host that shows items draws the menu itself. An XEmbed tray
    // reports the right click and the program opens its menu: given to
    // Qt there as well, the menu would open twice.
    if (it->second.icon && it->second.item)
        it->second.icon->setContextMenu(menu);
    return true;
}

void QtNotificationArea::makeIcon(const Key &key, Entry &entry, const Trays &trays)
{
    // Qt makes the same choice as it creates the icon: an item when a host
    // is registered.
    entry.item = trays.itemHost;
    if (!entry.item && !m_rightPresses) {
        m_rightPresses = std::make_unique<RightPressesAsPresses>();
        qApp->installEventFilter(m_rightPresses.get());
    }
    entry.icon = new QSystemTrayIcon(entry.picture, qApp);
    entry.icon->setToolTip(entry.tip);
    QObject::connect(
        entry.icon, &QSystemTrayIcon::activated, entry.icon,
        [this, key](QSystemTrayIcon::ActivationReason reason) { activated(key, int(reason)); });
    if (entry.item && entry.menu)
        entry.icon->setContextMenu(entry.menu);
    entry.icon->show();
}

void QtNotificationArea::activated(const Key &key, int reason)
{
    const auto found = m_icons.find(key);
    if (found == m_icons.end() || !found->second.notify)
        return;
    const Entry &entry = found->second;
    const auto post = [&](UINT mouse) {
        PostMessageA(key.first, entry.callbackMessage, key.second, LPARAM(mouse));
    };
    switch (QSystemTrayIcon::ActivationReason(reason)) {
    case QSystemTrayIcon::Trigger:
        if (entry.item) {
            // A host's primary activation, whatever the click that made it
            // (one click or two): what a double-click is to an XEmbed icon.
            post(WM_LBUTTONDBLCLK);
        }
        post(WM_LBUTTONUP);
        break;
    case QSystemTrayIcon::DoubleClick:
        // The second button-up is a click as well.
        post(WM_LBUTTONDBLCLK);
        post(WM_LBUTTONUP);
        break;
    case QSystemTrayIcon::Context:
        post(WM_RBUTTONUP);
        break;
    default:
        break; // the middle button, an item's secondary activation
    }
}

void QtNotificationArea::checkTrays()
{
    const Trays before = m_trays;
    m_trays = m_probe();
    for (auto &[key, entry] : m_icons) {
        if (!entry.icon) {
            if (m_trays.xembed || m_trays.itemHost)
                makeIcon(key, entry, m_trays);
        } else if (entry.item && m_trays.itemHost && !before.itemHost) {
            // The host went and came back (a panel restarted): register anew.
            entry.icon->hide();
            entry.icon->show();
        }
    }
}

void QtNotificationArea::apply(Entry &entry, const NOTIFYICONDATAA &data)
{
    if (data.uFlags & NIF_ICON) {
        entry.picture = pictureOf(data.hIcon);
        if (entry.icon)
            entry.icon->setIcon(entry.picture);
    } else if (!entry.icon && entry.picture.isNull()) {
        entry.picture = pictureOf(nullptr);
    }
    if (data.uFlags & NIF_TIP) {
        entry.tip = tipOf(data);
        if (entry.icon)
            entry.icon->setToolTip(entry.tip);
    }
    if (data.uFlags & NIF_MESSAGE) {
        entry.notify = true;
        entry.callbackMessage = data.uCallbackMessage;
    }
}
