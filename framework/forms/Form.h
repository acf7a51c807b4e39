#pragma once

#include "framework/controls/Control.h"
#include "framework/core/Events.h"
#include "framework/core/Exceptions.h"
#include "framework/graphics/Icon.h"

#include <QByteArray>
#include <QFlags>
#include <QMargins>
#include <QPoint>
#include <QPointer>
#include <memory>
#include <optional>

class QEventLoop;

// A request that does not fit the object's state (a modal show of a visible
// window).
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

// A form class whose stored layout the program does not hold.
class EResNotFound : public Exception {
public:
    using Exception::Exception;
};

namespace Msg {
inline constexpr const char *CannotShowModal = "Cannot make a visible window modal";
inline constexpr const char *ResNotFound = "Resource %s not found";
} // namespace Msg

// What closing a window does, as its OnClose handler leaves it.
enum TCloseAction { caNone, caHide, caFree, caMinimize };

// A top-level window built from the stored layout of its class.
//
// A form comes to life in two steps: the constructor makes the empty window,
// and AfterConstruction, which runs once the most derived constructor is
// done, reads the layout (so that the layout can reach the derived class's
// handlers and component references), gives the window its native window and
// runs OnCreate. TApplication::CreateForm and newForm() take both steps.
//
// The layout is looked up by class name: first among the layouts given to
// registerFormLayout(), then in the program's embedded layouts
// (":/layouts/<class name>"). TForm itself may have none.
//
// A form never has a taskbar button of its own. Closing it (the close box,
// the window manager's close, Close()) follows its close action; showing it
// always brings it to the front, even when another program hid it behind
// Qt's back. While it is shown modally the program's other forms ignore the
// mouse and the keyboard (its other windows, such as a tray icon's or a
// menu, do not). The focused control is kept while the window
// is hidden and has the focus again when the window is next activated.
class TForm : public TWinControl, public TWindowHost {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(TFormBorderStyle BorderStyle READ BorderStyle WRITE SetBorderStyle)
    Q_PROPERTY(TBorderIcons BorderIcons READ BorderIcons WRITE SetBorderIcons)
    // The outer size follows from the client size and the frame: not stored.
    Q_PROPERTY(int Width READ Width WRITE SetWidth STORED false)
    Q_PROPERTY(int Height READ Height WRITE SetHeight STORED false)
    Q_PROPERTY(int ClientWidth READ ClientWidth WRITE SetClientWidth)
    Q_PROPERTY(int ClientHeight READ ClientHeight WRITE SetClientHeight)
    Q_PROPERTY(TPosition Position READ Position WRITE SetPosition)
    Q_PROPERTY(TIcon *Icon READ Icon WRITE SetIcon)
    Q_PROPERTY(int ModalResult READ ModalResult WRITE SetModalResult STORED false)
public:
    enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
    Q_ENUM(TFormBorderStyle)
    enum TBorderIcon { biSystemMenu = 0x1, biMinimize = 0x2, biMaximize = 0x4, biHelp = 0x8 };
    Q_DECLARE_FLAGS(TBorderIcons, TBorderIcon)
    Q_FLAG(TBorderIcons)
    enum TPosition { poDesigned, poDefault, poDefaultPosOnly, poDefaultSizeOnly, poScreenCenter };
    Q_ENUM(TPosition)

    explicit TForm(TComponent *owner = nullptr);
    ~TForm() override;

    // Reads the layout, creates the native window and runs OnCreate (an
    // error there goes to the application's error box and creation goes on);
    // then shows the window if the layout made it visible. Runs once.
    void AfterConstruction();

    // -- Published values.
    // Fixed-size styles (none, single, dialog, tool window) cannot be resized.
    TFormBorderStyle BorderStyle() const { return m_borderStyle; }
    void SetBorderStyle(TFormBorderStyle style);
    // The title bar's buttons: the close box comes with the system menu; the
    // minimise and maximise boxes need it too and a style that has them.
    TBorderIcons BorderIcons() const { return m_borderIcons; }
    void SetBorderIcons(TBorderIcons icons);
    int ClientWidth() const { return width(); }
    void SetClientWidth(int width);
    int ClientHeight() const { return height(); }
    void SetClientHeight(int height);
    // poScreenCenter centres the window on its screen the first time it is
    // shown; afterwards it stays where it is. Any other value shows it at
    // Left, Top.
    TPosition Position() const { return m_position; }
    void SetPosition(TPosition position);
    // Owned; writing it copies the picture. Empty: the application's icon.
    TIcon *Icon() const { return m_icon.get(); }
    void SetIcon(TIcon *icon);
    int ModalResult() const { return m_modalResult; }
    // A nonzero result ends a modal show.
    void SetModalResult(int result) override;
    // False while another form shown modally keeps this one from input.
    bool AcceptsInput() const override;

    // The form this one belongs to: the window manager is told it is
    // transient for that form's window (it stacks with it and has no taskbar
    // entry of its own), and it comes to the front whenever that form is
    // shown or activated while it is open. Not owned; null for none. A form
    // shown modally without one belongs to the form that was active then,
    // or else to the application's main form.
    TForm *PopupParent() const { return m_popupParent; }
    void SetPopupParent(TForm *form);

    // Left and Top place the window's frame, and Width and Height are its
    // outer size, as far as the frame is known: before the window manager
    // has framed any window of the program they are those of the client
    // area. A window shown for the first time before its frame is known is
    // put in place again, frame included, once the window manager framed it
    // (unless it was moved meanwhile).
    QRect BoundsRect() const override;
    void SetBounds(int left, int top, int width, int height) override;
    // Showing or hiding; while the layout is read, only remembered.
    void SetVisible(bool visible) override;

    // -- Operations.
    // Makes the window visible, then raises and activates it, and with it
    // the open forms that belong to it (a modal one is activated last). A
    // window shown from hidden is kept inside the screen it opens on.
    void Show();
    void Hide();
    // A modal window only gets the result mrCancel. Otherwise OnClose decides
    // the action (starting from caHide): caNone does nothing; for the
    // application's main form any other action terminates the application;
    // other forms are hidden, minimised or freed (once the current event is
    // handled).
    void Close() override;
    // Shows the window and handles events until ModalResult is set or the
    // application is terminated (mrCancel then), with the other forms that
    // were shown taking no input; then hides it and activates again the window that
    // was active before. OnClose runs when a result is set: caNone keeps the
    // window open. A visible window cannot be made modal (EInvalidOperation).
    int ShowModal();
    bool isModal() const { return m_modal; }
    // Destroys the form once the current event is handled.
    void Release();

    // The application's main form is its main window; any other form is a
    // dialog, as the About window of a program is.
    QAccessible::Role accessibleRole() const override;

    // Its controls, then the components it owns that lie on no control.
    void GetChildren(const std::function<void(TComponent *)> &proc, TComponent *root) override;
    void Loaded() override;

    TNotifyEvent OnCreate;
    TEvent<QObject *, TCloseAction &> OnClose;

protected:
    bool event(QEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void textChanged() override;

private:
    void applyWindowFlags();
    void applyIcon();
    void setClientSize(int width, int height);
    bool fixedSize() const;

    // -- Placement (FormPlacement.cpp).
    // Each says whether it knew the window's frame.
    bool centreOnScreen();
    bool placeDesigned();
    // The frame is known and Qt has the window's place on the screen.
    bool framedPlace() const;
    void keepOnScreen();
    // Where a window shown from hidden opens.
    void placeForShow();
    // Where a window being hidden comes back.
    void rememberHiddenPlace();
    // The window moved, resized or was activated: the frame may be known now.
    void settlePlacement();
    // The window manager's frame on each side, in Qt's pixels, once known.
    std::optional<QMargins> frameMargins() const;
    // Puts the client area where a frame at frameOrigin has it.
    void placeFrame(QPoint frameOrigin, const QMargins &margins);
    void placeFrameOnce();

    // -- Modality and the forms that belong to others (FormModality.cpp).
    void applyPopupParent();
    // The open forms that belong to this one to the front.
    void raiseOwnedForms();
    // The window manager minimised the window.
    void comeBackFromMinimised();
    // Runs OnClose at the end of a modal show; false when it keeps the window.
    bool closeModal();
    class ModalBlocker;

    std::unique_ptr<TIcon> m_icon;
    TFormBorderStyle m_borderStyle = bsSizeable;
    TBorderIcons m_borderIcons = TBorderIcons(biSystemMenu | biMinimize | biMaximize);
    TPosition m_position = poDesigned;
    int m_modalResult = 0;

    bool m_creating = true;
    bool m_shownBefore = false;
    // Shown for the first time before the window manager said how large its
    // frame is: the frame goes where it belongs once that is known.
    bool m_placeFrame = false;
    QPoint m_framePos;
    // Shown from hidden: once the frame is known, the window is kept inside
    // the screen with it.
    bool m_keepFrameOnScreen = false;
    QPointer<TForm> m_popupParent;
    // Where the client area stood when the window was last hidden: it comes
    // back there. Qt would ask for it at the frame's place instead, which a
    // window manager honouring that (mutter) takes as the client's, so the
    // window would climb by its title bar each time.
    std::optional<QPoint> m_hiddenAt;
    // The frame's place given before the first show (the layout's Left and
    // Top), where that show puts it.
    std::optional<QPoint> m_designedAt;
    bool m_modal = false;
    bool m_freeAfterModal = false;
    QEventLoop *m_modalLoop = nullptr;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TForm::TBorderIcons)

using TFormBorderStyle = TForm::TFormBorderStyle;
using TBorderIcon = TForm::TBorderIcon;
using TBorderIcons = TForm::TBorderIcons;
using TPosition = TForm::TPosition;
inline constexpr TFormBorderStyle bsNone = TForm::bsNone;
inline constexpr TFormBorderStyle bsSingle = TForm::bsSingle;
inline constexpr TFormBorderStyle bsSizeable = TForm::bsSizeable;
inline constexpr TFormBorderStyle bsDialog = TForm::bsDialog;
inline constexpr TFormBorderStyle bsToolWindow = TForm::bsToolWindow;
inline constexpr TFormBorderStyle bsSizeToolWin = TForm::bsSizeToolWin;
inline constexpr TBorderIcon biSystemMenu = TForm::biSystemMenu;
inline constexpr TBorderIcon biMinimize = TForm::biMinimize;
inline constexpr TBorderIcon biMaximize = TForm::biMaximize;
inline constexpr TBorderIcon biHelp = TForm::biHelp;
inline constexpr TPosition poDesigned = TForm::poDesigned;
inline constexpr TPosition poDefault = TForm::poDefault;
inline constexpr TPosition poDefaultPosOnly = TForm::poDefaultPosOnly;
inline constexpr TPosition poDefaultSizeOnly = TForm::poDefaultSizeOnly;
inline constexpr TPosition poScreenCenter = TForm::poScreenCenter;

// Gives the form class of that name its stored layout (binary form),
// replacing one given before. Looked up before the embedded layouts.
void registerFormLayout(const QByteArray &className, const QByteArray &layout);

// Creates a form of class T owned by owner and takes both steps of its
// creation. If reading its layout fails, the form is destroyed and the
// error passed on.
template <class T> T *newForm(TComponent *owner)
{
    T *form = new T(owner);
    try {
        form->AfterConstruction();
    } catch (...) {
        delete form;
        throw;
    }
    return form;
}
