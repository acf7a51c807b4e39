#include "framework/forms/Form.h"
#include "framework/controls/Align.h"
#include "framework/core/Exceptions.h"
#include "framework/forms/Application.h"
#include "framework/layout/Reader.h"
#include "platform/desktop/WinUser.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHash>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>

namespace {

QHash<QByteArray, QByteArray> &formLayouts()
{
    static QHash<QByteArray, QByteArray> layouts;
    return layouts;
}

// What a modal loop's exit code says when the form ended it; anything else
// means the application is quitting.
constexpr int ModalLoopEnded = 1;

// What a person does to a window: input, and the close box.
bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::TabletMove:
    case QEvent::Close:
        return true;
    default:
        return false;
    }
}

} // namespace

// While a form is shown modally, the forms that were visible and enabled
// when it opened take no input: what the mouse and keyboard do to them is
// dropped, and a click on one brings the modal form forward. They keep
// their look and their focused controls. Every other window (the tray
// icon's, menus, message boxes) goes on working, as Qt's own application
// modality would not allow.
class TForm::ModalBlocker : public QObject {
public:
    explicit ModalBlocker(TForm *modal) : m_modal(modal)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *form = qobject_cast<TForm *>(w))
                if (form != modal && form->isVisible() && form->isEnabled())
                    m_disabled.append(form);
        qApp->installEventFilter(this);
        s_active.append(this);
    }
    ~ModalBlocker() override
    {
        s_active.removeOne(this);
        qApp->removeEventFilter(this);
    }

    // Every blocker of a modal show still open, the innermost last.
    static inline QList<ModalBlocker *> s_active;

    bool disables(const QWidget *window) const
    {
        for (const QPointer<QWidget> &w : m_disabled)
            if (w == window)
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!isUserInput(event->type()) || !watched->isWidgetType())
            return false;
        if (!disables(static_cast<QWidget *>(watched)->window()))
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            m_modal->raise();
            m_modal->activateWindow();
        }
        // A close event counts as accepted unless refused.
        event->ignore();
        return true;
    }

private:
    TForm *m_modal;
    QList<QPointer<QWidget>> m_disabled;
};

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

void TForm::SetPopupParent(TForm *form)
{
    if (form == this || form == m_popupParent)
        return;
    m_popupParent = form;
    applyWindowFlags();
    applyPopupParent();
}

void TForm::SetIcon(TIcon *icon)
{
    m_icon->Assign(icon);
}

void TForm::SetKeyPreview(bool preview)
{
    if (preview != m_keyPreview)
        m_keyPreview = preview;
}

void TForm::SetModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone && m_modalLoop)
        m_modalLoop->exit(ModalLoopEnded);
}

void TForm::SetPixelsPerInch(int value)
{
    if (value != m_pixelsPerInch)
        m_pixelsPerInch = value;
}

void TForm::SetTextHeight(int value)
{
    if (value != m_textHeight)
        m_textHeight = value;
}

QRect TForm::BoundsRect() const
{
    // pos() knows whether a position given before the window manager framed
    // the window has been applied to the frame yet; frameGeometry() does not.
    return {pos(), frameGeometry().size()};
}

void TForm::SetBounds(int left, int top, int width, int height)
{
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    if (QPoint(left, top) != pos())
        m_designedAt = QPoint(left, top);
    move(left, top);
    setClientSize(width - frameExtra.width(), height - frameExtra.height());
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

bool TForm::AcceptsInput() const
{
    return std::none_of(ModalBlocker::s_active.cbegin(), ModalBlocker::s_active.cend(),
                        [this](const ModalBlocker *blocker) { return blocker->disables(this); });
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

void TForm::centreOnScreen()
{
    const QScreen *screen = this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    const std::optional<QMargins> margins = frameMargins();
    const QSize outer = margins ? size().grownBy(*margins) : size();
    const QPoint origin(area.x() + (area.width() - outer.width()) / 2,
                        area.y() + (area.height() - outer.height()) / 2);
    if (margins)
        placeFrame(origin, *margins);
    else
        move(origin);
}

void TForm::keepOnScreen()
{
    const std::optional<QMargins> margins = frameMargins();
    const QRect frame = margins ? geometry().marginsAdded(*margins) : frameGeometry();
    const QScreen *screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = this->screen();
    if (!screen)
        return;
    // What panels leave free; a window larger than that keeps its top-left
    // corner (its title bar) in reach.
    const QRect area = screen->availableGeometry();
    const int x =
        std::max(area.left(), std::min(frame.left(), area.left() + area.width() - frame.width()));
    const int y =
        std::max(area.top(), std::min(frame.top(), area.top() + area.height() - frame.height()));
    if (QPoint(x, y) == frame.topLeft())
        return;
    if (margins)
        placeFrame(QPoint(x, y), *margins);
    else
        move(x, y);
}

void TForm::applyPopupParent()
{
    QWindow *window = windowHandle();
    if (!window)
        return;
    QWindow *parent = nullptr;
    if (m_popupParent) {
        m_popupParent->winId();
        parent = m_popupParent->windowHandle();
    }
    if (window->transientParent() != parent)
        window->setTransientParent(parent);
}

void TForm::raiseOwnedForms()
{
    TForm *modal = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *form = qobject_cast<TForm *>(w);
        if (!form || form->m_popupParent != this || !form->isVisible())
            continue;
        form->raise();
        if (form->m_modal)
            modal = form;
    }
    // This window takes no input while a modal one is open: the focus goes
    // where the keys are heard. Asked as the owner's showing asks (a window
    // manager that keeps programs from taking the focus grants it), since
    // the request may come with no event of the user's (another start of
    // the program); and of Qt's window itself, as Qt's widget counts it as
    // active already while its owner has the focus, and would ask nothing.
    if (!modal)
        return;
    BringWindowToTop(HWND(modal->winId()));
    if (QWindow *window = modal->windowHandle())
        window->requestActivate();
}

std::optional<QMargins> TForm::frameMargins() const
{
    // Before the window is framed Qt may give a frame smaller than the window.
    const QRect frame = frameGeometry(), client = geometry();
    if (frame != client && frame.contains(client))
        return QMargins(client.left() - frame.left(), client.top() - frame.top(),
                        frame.right() - client.right(), frame.bottom() - client.bottom());
    // Qt learns of the frame only from some window managers; the others
    // tell it on the window (the frame is the server's, in device pixels).
    if (!internalWinId())
        return std::nullopt;
    const std::optional<QMargins> extents = frameExtents(HWND(internalWinId()));
    if (!extents)
        return std::nullopt;
    const qreal ratio = devicePixelRatioF();
    return QMargins(qRound(extents->left() / ratio), qRound(extents->top() / ratio),
                    qRound(extents->right() / ratio), qRound(extents->bottom() / ratio));
}

void TForm::placeFrame(QPoint frameOrigin, const QMargins &margins)
{
    // The client area's place, which every window manager takes as it is;
    // a frame's place is read one way by some and another way by others.
    setGeometry(QRect(frameOrigin + QPoint(margins.left(), margins.top()), size()));
}

bool TForm::framedPlace() const
{
    // While the window manager frames a window, Qt first hears of the
    // client's place within the frame: a window kept on the screen from
    // there would be sent to the screen's corner.
    const std::optional<QMargins> margins = frameMargins();
    const QPoint client = geometry().topLeft();
    return margins && client != QPoint() && client != QPoint(margins->left(), margins->top());
}

void TForm::placeDesigned(QPoint frameOrigin)
{
    // The window system may have moved the unshown window meanwhile (a
    // configure within its frame-to-be); the designed place is what counts,
    // and it is the frame's once the frame's size is known (asked for at
    // creation).
    if (const std::optional<QMargins> margins = frameMargins())
        placeFrame(frameOrigin, *margins);
    else
        move(frameOrigin);
}

void TForm::placeFrameOnce()
{
    if (!m_placeFrame)
        return;
    const std::optional<QMargins> margins = frameMargins();
    if (!margins)
        return;
    // The client area was placed where the frame was meant to be. Framed in
    // place already, it stays; elsewhere it was moved meanwhile, or Qt has
    // a passing position (one within the frame, which some window managers
    // report first), and it is left as it is.
    const QPoint client = geometry().topLeft();
    if (client - QPoint(margins->left(), margins->top()) == m_framePos) {
        m_placeFrame = false;
    } else if (client == m_framePos) {
        m_placeFrame = false;
        if (m_position == poScreenCenter)
            centreOnScreen();
        else
            placeFrame(m_framePos, *margins);
    }
}

void TForm::Show()
{
    TControl::SetVisible(true);
    // Flag changes may have given the window a new native window.
    keepOffTaskbar(this);
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible()) {
        applyPopupParent();
        if (!m_shownBefore) {
            if (m_position == poScreenCenter)
                centreOnScreen();
            else if (m_designedAt)
                placeDesigned(*m_designedAt);
        } else if (m_hiddenAt) {
            setGeometry(QRect(*m_hiddenAt, size()));
        }
        keepOnScreen();
        // Counted without its frame, the window is looked at again once the
        // window manager has framed it.
        m_keepFrameOnScreen = !frameMargins();
        if (!m_shownBefore) {
            m_placeFrame = !frameMargins();
            m_framePos = pos();
        }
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
    if (isVisible())
        m_hiddenAt = geometry().topLeft();
    m_placeFrame = false; // where it is now is where it comes back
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

bool TForm::closeModal()
{
    TCloseAction action = caHide;
    try {
        OnClose(this, action);
    } catch (...) {
        m_modalResult = mrNone;
        if (!Application)
            throw;
        Application->HandleException(this);
        return false;
    }
    if (action == caNone) {
        m_modalResult = mrNone;
        return false;
    }
    if (action == caFree)
        m_freeAfterModal = true;
    return true;
}

int TForm::ShowModal()
{
    if (isVisible() || !isEnabled() || m_modal)
        throw EInvalidOperation(QString::fromLatin1(Msg::CannotShowModal));

    QPointer<QWidget> previous = QApplication::activeWindow();
    if (!m_popupParent) {
        auto *owner = qobject_cast<TForm *>(previous.data());
        if (!owner && Application)
            owner = dynamic_cast<TForm *>(Application->MainForm());
        SetPopupParent(owner);
    }
    m_modal = true;
    m_modalResult = mrNone;
    m_freeAfterModal = false;
    auto blocker = std::make_unique<ModalBlocker>(this);

    QEventLoop loop;
    m_modalLoop = &loop;
    auto finish = [&] {
        m_modalLoop = nullptr;
        Hide();
        // Until shown again it belongs to no window: Qt would otherwise hand
        // the focus to its owner behind the window manager's back, which
        // may then take it away again as it sees this window go.
        if (QWindow *window = windowHandle())
            window->setTransientParent(nullptr);
        blocker.reset();
        m_modal = false;
        if (previous && previous != this && previous->isVisible())
            previous->activateWindow();
    };
    try {
        Show();
        while (true) {
            if (Application && Application->Terminated()) {
                m_modalResult = mrCancel;
                break;
            }
            if (m_modalResult != mrNone) {
                if (closeModal())
                    break;
                continue;
            }
            if (loop.exec(QEventLoop::DialogExec) != ModalLoopEnded && m_modalResult == mrNone) {
                // The application is quitting.
                m_modalResult = mrCancel;
                break;
            }
        }
    } catch (...) {
        finish();
        throw;
    }
    const int result = m_modalResult;
    finish();
    if (m_freeAfterModal)
        Release();
    return result;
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
        placeFrameOnce();
        if (m_keepFrameOnScreen && !m_placeFrame && isVisible() && framedPlace()) {
            m_keepFrameOnScreen = false;
            keepOnScreen();
        }
        if (event->type() == QEvent::WindowActivate)
            // Activated by the window manager (a click, the keyboard) while a
            // form of its own is open: that one comes to the front with it.
            QTimer::singleShot(0, this, [this] {
                if (isActiveWindow())
                    raiseOwnedForms();
            });
        break;
    case QEvent::WindowStateChange:
        // A window manager may minimise a modal form although it offers no
        // minimise box; with no taskbar button to come back from, the forms
        // it disables would stay deaf. It comes straight back.
        if (m_modal && (windowState() & Qt::WindowMinimized))
            QTimer::singleShot(0, this, [this] {
                if (!m_modal || !(windowState() & Qt::WindowMinimized))
                    return;
                setWindowState(windowState() & ~Qt::WindowMinimized);
                show();
                raise();
                activateWindow();
            });
        break;
    default:
        break;
    }
    return TWinControl::event(event);
}

bool TForm::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    // Some window managers tell of the frame only after the window has
    // been shown and has settled, with nothing else to follow.
    if (m_placeFrame && isFrameExtentsChange(eventType, message))
        placeFrameOnce();
    return TWinControl::nativeEvent(eventType, message, result);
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
