#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QString>

#include <functional>

class QDBusServiceWatcher;

// Tells when a tray may have come or gone, so that an icon waiting for one
// needs no polling: an XEmbed tray announces itself with a MANAGER message
// on the root window; a StatusNotifierItem host registers with the watcher
// on the session bus, which may itself come and go with a panel, and takes
// a name there (most hosts of their own do), which goes with it. Each burst
// of such news calls changed() once, from the event loop.
class TrayWatch final : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit TrayWatch(std::function<void()> changed);
    ~TrayWatch() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

    static const QString WatcherService;
    // A name that a StatusNotifierItem host takes on the bus.
    static bool isHostName(const QString &name);

private slots:
    void hostsChanged();
    void nameOwnerChanged(const QString &name, const QString &before, const QString &after);

private:
    void watchX11();
    void watchSessionBus();

    std::function<void()> m_changed;
    bool m_queued = false;
    unsigned m_managerAtom = 0; // 0 without an X connection
    unsigned m_trayAtom = 0;    // the first screen's tray selection
    QDBusServiceWatcher *m_watcher = nullptr;
};
