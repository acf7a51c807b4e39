#include "framework/forms/Application.h"
#include "framework/forms/Form.h"
#include "platform/desktop/WinUser.h"

#include <QApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWindow>
#include <algorithm>

// A form shown modally, and the forms a form belongs to (its popup parent):
// the modal loop, the forms it keeps from input, and the owned forms that
// come to the front with their owner.

namespace {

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
// icon's, menus, message boxes) goes on working. Qt's own modality does not
// give both: application modality drops the clicks on the tray icon's
// window too, and window modality, which spares it, marks the window modal
// to the window manager, so that mutter attaches it to the form it belongs
// to, centred on that form, wherever it was put.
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

void TForm::SetPopupParent(TForm *form)
{
    if (form == this || form == m_popupParent)
        return;
    m_popupParent = form;
    applyWindowFlags();
    applyPopupParent();
}

void TForm::SetModalResult(int result)
{
    m_modalResult = result;
    if (result != mrNone && m_modalLoop)
        m_modalLoop->exit(ModalLoopEnded);
}

bool TForm::AcceptsInput() const
{
    return std::none_of(ModalBlocker::s_active.cbegin(), ModalBlocker::s_active.cend(),
                        [this](const ModalBlocker *blocker) { return blocker->disables(this); });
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

void TForm::comeBackFromMinimised()
{
    // A window manager may minimise a modal form although it offers no
    // minimise box; with no taskbar button to come back from, the forms
    // it disables would stay deaf. It comes straight back.
    if (!m_modal)
        return;
    QTimer::singleShot(0, this, [this] {
        if (!m_modal || !(windowState() & Qt::WindowMinimized))
            return;
        setWindowState(windowState() & ~Qt::WindowMinimized);
        show();
        raise();
        activateWindow();
    });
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
