#include "platform/desktop/QtNotificationArea.h"

#include "platform/desktop/WinUser.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

#include <cstring>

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

} // namespace

QtNotificationArea::QtNotificationArea(std::function<bool()> available)
    : m_available(available ? std::move(available) : &QSystemTrayIcon::isSystemTrayAvailable)
{
}

QtNotificationArea::~QtNotificationArea()
{
    // Icons are children of the application object, which may have gone first.
    for (auto &[key, entry] : m_icons)
        delete entry.icon.data();
}

QSystemTrayIcon *QtNotificationArea::icon(HWND window, UINT id) const
{
    const auto it = m_icons.find({window, id});
    return it == m_icons.end() ? nullptr : it->second.icon.data();
}

bool QtNotificationArea::notifyIcon(DWORD message, const NOTIFYICONDATAA &data)
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return false;
    const Key key{data.hWnd, data.uID};
    auto it = m_icons.find(key);
    switch (message) {
    case NIM_ADD: {
        if (it != m_icons.end() || !m_available())
            return false;
        Entry &entry = m_icons[key];
        entry.icon = new QSystemTrayIcon(pictureOf(nullptr), qApp);
        QObject::connect(entry.icon, &QSystemTrayIcon::activated, entry.icon,
                         [this, key](QSystemTrayIcon::ActivationReason reason) {
                             const auto found = m_icons.find(key);
                             if (found == m_icons.end() || !found->second.notify)
                                 return;
                             const auto post = [&](UINT mouse) {
                                 PostMessageA(key.first, found->second.callbackMessage, key.second,
                                              LPARAM(mouse));
                             };
                             switch (reason) {
                             case QSystemTrayIcon::Trigger:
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
                                 break;
                             }
                         });
        apply(entry, data);
        entry.icon->show();
        return true;
    }
    case NIM_MODIFY:
        if (it == m_icons.end() || !it->second.icon)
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

void QtNotificationArea::apply(Entry &entry, const NOTIFYICONDATAA &data)
{
    if (data.uFlags & NIF_ICON)
        entry.icon->setIcon(pictureOf(data.hIcon));
    if (data.uFlags & NIF_TIP)
        entry.icon->setToolTip(tipOf(data));
    if (data.uFlags & NIF_MESSAGE) {
        entry.notify = true;
        entry.callbackMessage = data.uCallbackMessage;
    }
}
