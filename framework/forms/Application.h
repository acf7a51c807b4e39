#pragma once

#include "framework/core/Component.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class QWidget;
class TIcon;
class Exception;

// The application object: one per process, made by the framework's start-up
// before any of the program's work. It has a window of its own that carries
// the application title (the one a taskbar shows a button for) and owns the
// forms it creates; it runs the message loop and shows errors that handlers
// raise.
class TApplication : public QObject, public TComponent {
    Q_OBJECT
public:
    explicit TApplication(const QString &exePath);
    ~TApplication() override;
    QObject *object() override { return this; }

    // The text of the application window, at most 255 characters.
    QString Title() const;
    void SetTitle(const QString &title);
    // Loaded from the built-in "MAINICON".
    TIcon *Icon() const { return m_icon.get(); }
    // The application window.
    QWidget *Handle() const { return m_handle.get(); }

    // Runs InitProc if one is registered.
    void Initialize();

    // Creates a form owned by the application; the first becomes the main
    // form. reference is set as soon as the form object exists, so that its
    // layout's components and its OnCreate handler can already reach it;
    // then the form reads its layout and runs OnCreate (AfterConstruction).
    // If that fails, the form is destroyed, reference is null again and the
    // error is passed on.
    // A halt while the form is being built (a component of its layout may
    // end the process from its constructor) leaves it standing.
    template <class T> void CreateForm(T *&reference)
    {
        T *form = new T(this);
        reference = form;
        m_building.append(form);
        if constexpr (requires { form->AfterConstruction(); }) {
            try {
                form->AfterConstruction();
            } catch (...) {
                m_building.removeOne(form);
                reference = nullptr;
                delete form;
                throw;
            }
        }
        m_building.removeOne(form);
        formCreated(form);
    }
    TComponent *MainForm() const { return m_mainForm; }
    bool ShowMainForm = true;

    // Puts the clean-up on the exit list, shows the main form (as its Show
    // does: visible, in front, active) and handles messages until terminated.
    void Run();
    // Posts the quit message; taking it sets Terminated and ends every loop.
    void Terminate();
    bool Terminated() const { return m_terminated; }
    // Ends the loops at once without closing any window (the desktop
    // session is ending).
    void endSession();

    // Shows the standard error box for the exception being handled: its
    // message followed by a full stop, the title, the error icon, one OK.
    // What guarded() catches comes here (see Exceptions.h).
    void HandleException(QObject *sender);
    void ShowException(const QString &message);
    // Replaces the error box (tests).
    std::function<void(const QString &title, const QString &text)> errorBox;

    // Hides every form, marks every component as being destroyed, then
    // destroys the forms newest first.
    void DoneApplication();

    // The provisional title for a program file: its name without folder and
    // without everything from the first ".", the first character as it is
    // and the rest lower case.
    static QString provisionalTitle(const QString &exePath);

    // Visibility of the application window as asked for by ShowWindow; the
    // window is mapped only when the loop starts, so that a copy that ends
    // during start-up never shows it.
    void setHandleVisible(bool visible);
    bool handleVisible() const { return m_handleVisible; }
    // Whether the application window is ever shown: not under Wayland.
    static bool handleShowable();

private:
    void formCreated(TComponent *form);
    // Destroys the owned components newest first, except a form that
    // CreateForm is still building: the exit list can run (a halt) while
    // frames below are in the middle of making it, and they never return,
    // so it is given up rather than destroyed under them.
    void destroyForms();
    bool event(QEvent *e) override;

    std::unique_ptr<QWidget> m_handle;
    std::unique_ptr<TIcon> m_icon;
    TComponent *m_mainForm = nullptr;
    QList<TComponent *> m_building; // forms CreateForm has not finished
    bool m_terminated = false;
    bool m_running = false;
    bool m_handleVisible = true;
};

extern TApplication *Application;

// The framework's initialisation hook, run by TApplication::Initialize.
extern std::function<void()> InitProc;

// The framework's start-up: the Qt application and the application
// object, with their finalisation put first on the exit list. A Qt
// application that exists already is used, and left alone at the end.
// Under a Wayland session with XWayland beside it the Qt application runs on
// X11, unless the user chose a platform.
void FrameworkStartup(int &argc, char **argv);
