/*
 * Turns several sources of tray news, X11 client messages and D-Bus signals, into one callback.
 * The constructor subscribes once to whichever of the two connections exists then, and a missing
 * one is skipped. All news ends in hostsChanged, which queues the callback; it carries no details,
 * so the receiver has to look at the trays itself.
 */
#include "platform/desktop/TrayWatch.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusServiceWatcher>
#include <QGuiApplication>
#include <QTimer>

#include <cstdlib>
#include <xcb/xcb.h>

const QString TrayWatch::WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

bool TrayWatch::isHostName(const QString &name)
{
    return name.startsWith(QLatin1String("org.kde.StatusNotifierHost-")) ||
           name.startsWith(QLatin1String("org.freedesktop.StatusNotifierHost-"));
}

namespace {

xcb_atom_t atomNamed(xcb_connection_t *c, const QByteArray &name)
{
    // The 0 asks the server to create a missing atom, so the number is valid even before a tray
    // has ever used the name. The reply is the caller's to free.
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

} // namespace

TrayWatch::TrayWatch(std::function<void()> changed) : m_changed(std::move(changed))
{
    watchX11();
    watchSessionBus();
}

TrayWatch::~TrayWatch()
{
    // A nonzero m_managerAtom also records that the filter was installed. The application object
    // may have gone first.
    if (m_managerAtom && QCoreApplication::instance())
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

void TrayWatch::watchX11()
{
    auto *x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t *c = x11 ? x11->connection() : nullptr;
    if (!c)
        return;
    // Qt listens to the root window's structure events itself (it docks its
    // icons again when a tray restarts), so the announcement reaches us too.
    m_trayAtom = atomNamed(c, "_NET_SYSTEM_TRAY_S0");
    m_managerAtom = atomNamed(c, "MANAGER");
    if (m_managerAtom && m_trayAtom)
        QCoreApplication::instance()->installNativeEventFilter(this);
    else
        m_managerAtom = 0;
}

void TrayWatch::watchSessionBus()
{
    // Only a bus the session names is watched: looking for one would start one.
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    m_watcher = new QDBusServiceWatcher(WatcherService, bus,
                                        QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayWatch::hostsChanged);
    for (const char *signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(WatcherService, QStringLiteral("/StatusNotifierWatcher"), WatcherService,
                    QLatin1String(signal), this, SLOT(hostsChanged()));
    // A host that ends may leave the watcher saying it is there.
    bus.connect(QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                QStringLiteral("org.freedesktop.DBus"), QStringLiteral("NameOwnerChanged"), this,
                SLOT(nameOwnerChanged(QString, QString, QString)));
}

void TrayWatch::nameOwnerChanged(const QString &name, const QString &, const QString &)
{
    // The bus reports every name that changes hands, so other programs' names are dropped here.
    // Arrival and departure of a host both count.
    if (isHostName(name))
        hostsChanged();
}

bool TrayWatch::nativeEventFilter(const QByteArray &eventType, void *message, qintptr *)
{
    if (eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event sent by another client, as this announcement is: 161 & 0x7f gives
    // 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *client = static_cast<const xcb_client_message_event_t *>(message);
    // Managers of other selections send MANAGER too; the second data item names the selection
    // taken.
    if (client->type == m_managerAtom && client->format == 32 &&
        client->data.data32[1] == m_trayAtom)
        hostsChanged();
    return false; // Qt needs it as well
}

void TrayWatch::hostsChanged()
{
    if (m_queued)
        return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before the call, so that news arriving while m_changed runs queues another
        // round. With this as its context, the timer does not fire after destruction.
        m_queued = false;
        m_changed();
    });
}
