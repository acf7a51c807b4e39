#include "desktop/TaskIcon.h"

#include "framework/core/Exceptions.h"
#include "platform/desktop/WinUser.h"
#include "platform/process/StartupMarks.h"

#include <QIconEngine>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The icon's pictures under the name of an installed theme icon: trays that
// look icons up by name take the name, the others the pictures.
class NamedIconEngine final : public QIconEngine {
public:
    NamedIconEngine(const QIcon &pictures, const QString &name) : m_pictures(pictures), m_name(name)
    {
    }
    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        m_pictures.paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_pictures.pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override
    {
        return m_pictures.pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return m_pictures.actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return m_pictures.availableSizes(mode, state);
    }
    QString iconName() override { return m_name; }
    QString key() const override { return QStringLiteral("voxaline-named"); }
    QIconEngine *clone() const override { return new NamedIconEngine(m_pictures, m_name); }

private:
    QIcon m_pictures;
    QString m_name;
};

} // namespace

TTaskIcon::TTaskIcon(TComponent *owner) : TWinControl(owner), m_icon(std::make_unique<TIcon>())
{
    // Registered only when no OnClick is known yet, so an earlier registration stays in place.
    if (!findEvent("OnClick"))
        registerEvent("OnClick", &OnClick);
    registerEvent("OnDblClick", &OnDblClick);
    registerEvent("OnRightClick", &OnRightClick);
}

TTaskIcon::~TTaskIcon()
{
    // The remove uses the stored record, so it needs no window any more.
    setShellActive(false);
    m_trayMenu.reset();
    m_icon.reset();
    if (m_procWindow)
        unregisterWindowProc(m_procWindow);
}

void TTaskIcon::SetActive(bool value)
{
    // Read with a layout: applied in Loaded, once the whole window is there.
    if (isLoading()) {
        m_activeRead = value;
        return;
    }
    setShellActive(value);
}

void TTaskIcon::setShellActive(bool value)
{
    if (value == m_active)
        return;
    // A refused request keeps the old flag, so asking again later makes another attempt.
    if (value ? AddIcon() : DeleteIcon())
        m_active = value;
}

void TTaskIcon::Loaded()
{
    TWinControl::Loaded();
    if (std::exchange(m_activeRead, false))
        SetActive(true);
}

void TTaskIcon::SetIcon(TIcon *value)
{
    if (value == m_icon.get())
        return;
    m_icon->Assign(value);
    if (m_active && !isLoading())
        ModifyIcon();
}

void TTaskIcon::SetToolTip(const QString &value)
{
    const QString tip = value.left(MaxToolTip);
    if (tip == m_toolTip)
        return;
    m_toolTip = tip;
    if (m_active && !isLoading())
        ModifyIcon();
}

void TTaskIcon::SetTaskIconID(int value)
{
    if (value == m_taskIconID)
        return;
    if (!m_active || isLoading()) {
        m_taskIconID = value;
        return;
    }
    if (!DeleteIcon()) {
        // The shell still holds it under the old identifier: tell it what
        // changed and leave it there.
        m_taskIconID = value;
        ModifyIcon();
        return;
    }
    // The remove went by the old identifier in m_data; AddIcon refills that record with the new
    // one. If the add is refused, the icon ends up inactive under the new identifier.
    m_active = false;
    m_taskIconID = value;
    m_active = AddIcon();
}

void TTaskIcon::TrayMessage(WPARAM wParam, LPARAM lParam)
{
    // The same cast as in fillRecord, so a negative identifier such as -1 still compares equal.
    if (wParam != WPARAM(UINT(m_taskIconID)))
        return;
    switch (lParam) {
    case WM_LBUTTONUP:
        OnClick(this);
        break;
    case WM_LBUTTONDBLCLK:
        OnDblClick(this);
        break;
    case WM_RBUTTONUP:
        // The cursor is read only for someone who wants it.
        if (OnRightClick) {
            POINT at;
            GetCursorPos(&at);
            OnRightClick(this, mbRight, TShiftState(), at.x, at.y);
        }
        break;
    default:
        break;
    }
}

HWND TTaskIcon::trayWindow()
{
    const auto window = HWND(winId());
    if (window != m_procWindow) {
        if (m_procWindow)
            unregisterWindowProc(m_procWindow);
        registerWindowProc(window, [this](UINT message, WPARAM wParam, LPARAM lParam) {
            if (message == WM_USER)
                guarded(this, [&] { TrayMessage(wParam, lParam); });
        });
        m_procWindow = window;
    }
    return window;
}

void TTaskIcon::fillRecord(NOTIFYICONDATAA &record)
{
    record = NOTIFYICONDATAA();
    record.hWnd = trayWindow();
    record.uID = UINT(m_taskIconID);
    record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    record.uCallbackMessage = WM_USER;
    m_shellIcon = m_icon->toQIcon();
    if (!m_shellIcon.isNull() && !m_trayPictures.isEmpty()) {
        for (const QImage &picture : m_trayPictures)
            m_shellIcon.addPixmap(QPixmap::fromImage(picture));
    }
    if (!m_shellIcon.isNull() && !m_themeName.isEmpty())
        m_shellIcon = QIcon(new NamedIconEngine(m_shellIcon, m_themeName));
    record.hIcon = &m_shellIcon;
    // The field keeps one byte for its NUL; a cut never splits a character.
    const QByteArray tip = m_toolTip.toUtf8();
    qsizetype n = std::min<qsizetype>(tip.size(), sizeof record.szTip - 1);
    while (n > 0 && n < tip.size() && (uchar(tip[n]) & 0xC0) == 0x80)
        --n;
    std::memcpy(record.szTip, tip.constData(), std::size_t(n));
    record.szTip[n] = '\0';
}

bool TTaskIcon::AddIcon()
{
    fillRecord(m_data);
    if (!Shell_NotifyIconA(NIM_ADD, &m_data))
        return false;
    markStartupOnce("tray icon added");
    if (m_trayMenu)
        Shell_SetIconMenu(m_data.hWnd, m_data.uID, m_trayMenu.get());
    return true;
}

void TTaskIcon::SetTrayPictures(const QList<QImage> &pictures, const QString &themeName)
{
    m_trayPictures = pictures;
    m_themeName = themeName;
    if (m_active)
        ModifyIcon();
}

void TTaskIcon::SetTrayMenu(TPopupMenu *menu)
{
    std::unique_ptr<QMenu> made(menu ? menu->createMenu() : nullptr);
    // The shell gets the new menu before the assignment below destroys the old one; while
    // inactive, the menu waits for AddIcon.
    if (m_active)
        Shell_SetIconMenu(m_data.hWnd, m_data.uID, made.get());
    m_trayMenu = std::move(made);
}

bool TTaskIcon::InTray() const
{
    return m_active && Shell_IconInTray(m_data.hWnd, m_data.uID);
}

bool TTaskIcon::ModifyIcon()
{
    NOTIFYICONDATAA record;
    fillRecord(record);
    return Shell_NotifyIconA(NIM_MODIFY, &record);
}

bool TTaskIcon::DeleteIcon()
{
    return Shell_NotifyIconA(NIM_DELETE, &m_data);
}
