#include "framework/forms/Application.h"
#include "framework/core/Exceptions.h"
#include "framework/core/ExitList.h"
#include "framework/forms/Form.h"
#include "framework/forms/QtApplication.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Icon.h"
#include "platform/desktop/QtPlatform.h"
#include "platform/desktop/WinUser.h"
#include "platform/process/SignalWatch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <csignal>

TApplication *Application = nullptr;
std::function<void()> InitProc;

namespace {

const QEvent::Type QuitMessage = QEvent::Type(QEvent::User + 1);

// The application window: the smallest window at the centre of the screen.
// A request to close it is a request to close the main form.
class ApplicationWindow : public QWidget {
public:
    explicit ApplicationWindow(TApplication *app)
        : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint), m_app(app)
    {
        setAttribute(Qt::WA_QuitOnClose, false);
        resize(1, 1);
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            move(screen->geometry().center());
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        event->ignore();
        guarded(this, [this] {
            if (auto *form = dynamic_cast<TWindowHost *>(m_app->MainForm()))
                form->Close();
        });
    }

private:
    TApplication *m_app;
};

} // namespace

TApplication::TApplication(const QString &exePath)
    : TComponent(nullptr), m_handle(std::make_unique<ApplicationWindow>(this)),
      m_icon(std::make_unique<TIcon>())
{
    // A control asked for its window (the tray icon's) gets one, and so do
    // its parents; its siblings stay drawn by their window, where Qt would
    // give each its own X window, to be made, painted and mapped one by one.
    QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
    // What a handler raises, where Qt called the framework, goes to the
    // error box of the application object of the moment.
    HandleEscapingException = [](QObject *sender) {
        if (Application)
            Application->HandleException(sender);
        else
            logEscapingException();
    };
    m_handle->setWindowTitle(provisionalTitle(exePath));
    QFile mainIcon(QStringLiteral(":/MAINICON"));
    if (mainIcon.open(QIODevice::ReadOnly)) {
        try {
            m_icon->setData(mainIcon.readAll());
        } catch (const Exception &) {
            // A damaged built-in icon leaves the default one.
        }
    }
    if (!m_icon->Empty())
        m_handle->setWindowIcon(m_icon->toQIcon());
    // The window exists from here on, so it can be found by its title; it
    // is mapped when the loop starts.
    m_handle->winId();
}

TApplication::~TApplication()
{
    Destroying();
    destroyForms();
    if (Application == this)
        Application = nullptr;
}

QString TApplication::Title() const
{
    return m_handle->windowTitle().left(255);
}

void TApplication::SetTitle(const QString &title)
{
    if (title != m_handle->windowTitle())
        m_handle->setWindowTitle(title);
}

void TApplication::Initialize()
{
    if (InitProc)
        InitProc();
}

void TApplication::formCreated(TComponent *form)
{
    if (m_mainForm || !form)
        return;
    m_mainForm = form;
    if (auto *w = qobject_cast<QWidget *>(form->object()))
        w->winId();
}

void TApplication::setHandleVisible(bool visible)
{
    m_handleVisible = visible;
    if (m_running)
        m_handle->setVisible(visible && handleShowable());
}

bool TApplication::handleShowable()
{
    // A Wayland compositor makes every shown window a window of its own that
    // it lays out (some fill the screen with it), and a taskbar there lists
    // what it likes: the application window would only be an empty window.
    return !onWayland();
}

void TApplication::Run()
{
    AddExitProc([this] { DoneApplication(); });
    m_running = true;
    if (m_handleVisible && handleShowable())
        m_handle->show();
    if (ShowMainForm && m_mainForm) {
        if (auto *form = dynamic_cast<TForm *>(m_mainForm))
            form->Show();
        else if (auto *w = qobject_cast<QWidget *>(m_mainForm->object()))
            w->show();
    }
    while (!m_terminated)
        QApplication::exec();
    m_running = false;
}

void TApplication::Terminate()
{
    QCoreApplication::postEvent(this, new QEvent(QuitMessage));
}

bool TApplication::event(QEvent *e)
{
    if (e->type() == QuitMessage) {
        m_terminated = true;
        QCoreApplication::exit(0);
        return true;
    }
    return QObject::event(e);
}

void TApplication::endSession()
{
    m_terminated = true;
    QCoreApplication::exit(0);
}

void TApplication::HandleException(QObject *)
{
    try {
        throw;
    } catch (const Exception &e) {
        ShowException(e.Message());
    } catch (const std::exception &e) {
        ShowException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
}

void TApplication::ShowException(const QString &message)
{
    QString text = message;
    if (!text.endsWith(u'.'))
        text += u'.';
    if (errorBox) {
        errorBox(Title(), text);
        return;
    }
    // The box belongs to the window the user is working in (the main form
    // when none of the program's is active): it stays in front of that
    // window, and like every window of the program it has no taskbar entry.
    QWidget *owner = QApplication::activeWindow();
    if (!owner && m_mainForm)
        if (auto *main = qobject_cast<QWidget *>(m_mainForm->object()); main && main->isVisible())
            owner = main;
    const QPointer<QWidget> keys = owner;
    {
        QMessageBox box(QMessageBox::Critical, Title(), text, QMessageBox::Ok, owner);
        keepOffTaskbar(&box);
        box.exec();
    }
    // The window manager may give the focus to another program's window
    // once the box is gone: the keys go back where they went before (asked
    // of the window manager once the box no longer exists, as Qt would set
    // the focus itself while the owner's box has it).
    if (keys && keys->isVisible())
        keys->activateWindow();
}

void TApplication::destroyForms()
{
    for (TComponent *form : std::as_const(m_building))
        RemoveComponent(form);
    m_building.clear();
    TComponent::DestroyComponents();
}

void TApplication::DoneApplication()
{
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto *w = qobject_cast<QWidget *>(Components(i)->object()))
            w->hide();
    Destroying();
    destroyForms();
}

QString TApplication::provisionalTitle(const QString &exePath)
{
    QString name = QFileInfo(exePath).fileName();
    const qsizetype dot = name.indexOf(u'.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

void FrameworkStartup(int &argc, char **argv)
{
    QCoreApplication *ownApp = nullptr;
    if (!qApp) {
        // No display ends the program here, with a line that says so.
        const QtStartWatch watch;
        const QtPlatformChoice platform(argc, argv);
        ownApp = new TQtApplication(argc, argv);
    }
    noteWindowSystemLimits();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    registerFontSubstitutes();
    Application = new TApplication(QCoreApplication::applicationFilePath());
    AddExitProc([ownApp] {
        delete Application;
        delete ownApp;
    });
    // The desktop session ends a process with SIGTERM (or SIGHUP when its
    // terminal goes).
    // The watch runs its handler from Qt's loop: an error stays on this side.
    watchSignals({SIGTERM, SIGHUP}, qApp, [] {
        guarded(nullptr, [] {
            if (Application)
                Application->endSession();
        });
    });
}
