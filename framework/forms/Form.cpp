#include "framework/forms/Form.h"
#include "framework/controls/Align.h"
#include "framework/core/Exceptions.h"
#include "framework/forms/Application.h"
#include "framework/layout/Reader.h"
#include "platform/desktop/WinUser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHash>
#include <QTimer>
#include <QWindow>
#include <algorithm>

// The window itself: its layout, its published values, showing, hiding and
// closing. Where it goes on the screen is in FormPlacement.cpp, how it is
// shown modally in FormModality.cpp.

namespace {

QHash<QByteArray, QByteArray> &formLayouts()
{
    static QHash<QByteArray, QByteArray> layouts;
    return layouts;
}

} // namespace

void registerFormLayout(const QByteArray &className, const QByteArray &layout)
{
    formLayouts().insert(className, layout);
}

TForm::TForm(TComponent *owner) : TWinControl(owner), m_icon(std::make_unique<TIcon>())
{
    setAttribute(Qt::WA_QuitOnClose, false);
    // A form is hidden until something shows it.
    TControl::SetVisible(false);
    applyWindowFlags();
    resize(320, 240);
    connect(m_icon.get(), &TIcon::changed, this, [this] { applyIcon(); });
    applyIcon();
    registerEvent("OnCreate", &OnCreate);
    registerEvent("OnClose", &OnClose);
}

TForm::~TForm() = default;

void TForm::AfterConstruction()
{
    if (!m_creating)
        return;
    const QByteArray className = metaObject()->className();
    const auto registered = formLayouts().constFind(className);
    if (registered != formLayouts().cend())
        readLayout(this, *registered);
    else if (!readLayoutResource(this, QString::fromLatin1(className)) &&
             metaObject() != &TForm::staticMetaObject)
        throw EResNotFound(formatMessage(Msg::ResNotFound, {QString::fromLatin1(className)}));

    // The native window exists from here on (handlers may need it), marked
    // to stay off the taskbar whenever it shows.
    keepOffTaskbar(this);
    // Asked now, the frame's size is likely known by the first show, which
    // can then centre the frame rather than the client area.
    requestFrameExtents(HWND(winId()));
    m_creating = false;
    try {
        OnCreate(this);
    } catch (...) {
        if (!Application)
            throw;
        Application->HandleException(this);
    }
    if (Visible())
        Show();
}

// -- Published values --------------------------------------------------------

void TForm::SetBorderStyle(TFormBorderStyle style)
{
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    applyWindowFlags();
    setClientSize(width(), height());
}

void TForm::SetBorderIcons(TBorderIcons icons)
{
    if (icons == m_borderIcons)
        return;
    m_borderIcons = icons;
    applyWindowFlags();
}

void TForm::SetClientWidth(int width)
{
    setClientSize(width, height());
}

void TForm::SetClientHeight(int height)
{
    setClientSize(width(), height);
}

void TForm::SetPosition(TPosition position)
{
    if (position != m_position)
        m_position = position;
}

void TForm::SetIcon(TIcon *icon)
{
    m_icon->Assign(icon);
}

void TForm::SetVisible(bool visible)
{
    if (m_creating) {
        TControl::SetVisible(visible);
        return;
    }
    if (visible)
        Show();
    else
        Hide();
}

bool TForm::fixedSize() const
{
    return m_borderStyle != bsSizeable && m_borderStyle != bsSizeToolWin;
}

void TForm::setClientSize(int width, int height)
{
    const QSize size(std::max(0, width), std::max(0, height));
    if (fixedSize()) {
        setFixedSize(size);
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(size);
    }
    // A hidden window gets its resize event only when it shows.
    AlignControls(this);
}

void TForm::applyWindowFlags()
{
    // Qt tells the window manager whom a window belongs to only for dialogs.
    Qt::WindowFlags flags = m_popupParent ? Qt::Dialog : Qt::Window;
    if (m_borderStyle == bsNone) {
        flags |= Qt::FramelessWindowHint;
    } else {
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
        const bool boxes = m_borderStyle == bsSingle || m_borderStyle == bsSizeable;
        if (m_borderIcons & biSystemMenu) {
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
            if (boxes && (m_borderIcons & biMinimize))
                flags |= Qt::WindowMinimizeButtonHint;
            if (boxes && (m_borderIcons & biMaximize))
                flags |= Qt::WindowMaximizeButtonHint;
            if (m_borderIcons & biHelp)
                flags |= Qt::WindowContextHelpButtonHint;
        }
    }
    if (flags == windowFlags())
        return;
    // Qt hides a window whose flags change.
    const bool wasVisible = isVisible();
    setWindowFlags(flags);
    if (wasVisible)
        QWidget::show();
}

void TForm::applyIcon()
{
    if (!m_icon->Empty())
        setWindowIcon(m_icon->toQIcon());
    else if (Application && !Application->Icon()->Empty())
        setWindowIcon(Application->Icon()->toQIcon());
    else
        setWindowIcon(QIcon());
}

QAccessible::Role TForm::accessibleRole() const
{
    const bool mainForm = Application && Application->MainForm() == this;
    return mainForm ? QAccessible::Window : QAccessible::Dialog;
}

void TForm::textChanged()
{
    setWindowTitle(Caption());
}

// -- Showing and closing ----------------------------------------------------

void TForm::Show()
{
    TControl::SetVisible(true);
    // Flag changes may have given the window a new native window.
    keepOffTaskbar(this);
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible()) {
        applyPopupParent();
        placeForShow();
        m_shownBefore = true;
        QWidget::show();
    } else {
        // Another program may have hidden the window without Qt noticing:
        // map it again, off the taskbar as ever.
        const HWND handle = HWND(winId());
        setSkipTaskbar(handle);
        ShowWindow(handle, SW_SHOW);
    }
    raise();
    activateWindow();
    // Hidden and shown again before the window system said anything, the
    // window is still the focus window to Qt's platform side, which then
    // sees no change to report: the widget side stays without an active
    // window (and so without keyboard input) unless told here.
    if (QGuiApplication::focusWindow() == windowHandle() && QApplication::activeWindow() != this) {
        QT_WARNING_PUSH
        QT_WARNING_DISABLE_DEPRECATED
        QApplication::setActiveWindow(this);
        QT_WARNING_POP
    }
    raiseOwnedForms();
}

void TForm::Hide()
{
    rememberHiddenPlace();
    TControl::SetVisible(false);
    QWidget::hide();
}

void TForm::Release()
{
    deleteLater();
}

void TForm::Close()
{
    if (m_modal) {
        SetModalResult(mrCancel);
        return;
    }
    TCloseAction action = caHide;
    OnClose(this, action);
    if (action == caNone)
        return;
    if (Application && Application->MainForm() == this) {
        Application->Terminate();
        return;
    }
    switch (action) {
    case caHide:
        Hide();
        break;
    case caMinimize:
        setWindowState(windowState() | Qt::WindowMinimized);
        break;
    case caFree:
        Release();
        break;
    case caNone:
        break;
    }
}

void TForm::GetChildren(const std::function<void(TComponent *)> &proc, TComponent *root)
{
    TWinControl::GetChildren(proc, root);
    if (root != this)
        return;
    for (int i = 0; i < ComponentCount(); ++i) {
        TComponent *component = Components(i);
        if (!component->HasParent())
            proc(component);
    }
}

void TForm::Loaded()
{
    TWinControl::Loaded();
    AlignControls(this);
}

bool TForm::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
        // Keeps Visible true to what shows, however it came about.
        TControl::SetVisible(isVisible());
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::WindowActivate:
        settlePlacement();
        if (event->type() == QEvent::WindowActivate)
            // Activated by the window manager (a click, the keyboard) while a
            // form of its own is open: that one comes to the front with it.
            QTimer::singleShot(0, this, [this] {
                if (isActiveWindow())
                    raiseOwnedForms();
            });
        break;
    case QEvent::WindowStateChange:
        if (windowState() & Qt::WindowMinimized)
            comeBackFromMinimised();
        break;
    default:
        break;
    }
    return TWinControl::event(event);
}

void TForm::closeEvent(QCloseEvent *event)
{
    // The close box, the window manager's close and Alt+F4 all arrive here;
    // the close action decides, never Qt.
    event->ignore();
    guarded(this, [this] { Close(); });
}

void TForm::resizeEvent(QResizeEvent *event)
{
    TWinControl::resizeEvent(event);
    AlignControls(this);
}
