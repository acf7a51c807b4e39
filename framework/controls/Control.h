#pragma once

#include "framework/core/Component.h"
#include "framework/core/Events.h"
#include "framework/graphics/Font.h"

#include <QAccessible>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>
#include <memory>

class QKeyEvent;
class TControl;

// Modal results: what a modal show of a window returns.
inline constexpr int mrNone = 0;
inline constexpr int mrOk = 1;
inline constexpr int mrCancel = 2;
inline constexpr int mrAbort = 3;
inline constexpr int mrRetry = 4;
inline constexpr int mrIgnore = 5;
inline constexpr int mrYes = 6;
inline constexpr int mrNo = 7;
inline constexpr int mrAll = 8;

// What a control asks of the window it lies on. The form class implements
// it; a window without it (a bare container shown on its own) simply has no
// modal result and no close handling, and such requests are dropped.
class TWindowHost {
public:
    TWindowHost() = default;
    TWindowHost(const TWindowHost &) = delete;
    TWindowHost &operator=(const TWindowHost &) = delete;
    virtual ~TWindowHost();

    // A nonzero result ends a modal show of the window with that result.
    virtual void SetModalResult(int result) = 0;
    // Closes the window as its close box does (close handlers included).
    virtual void Close() = 0;
    // False while the window takes no input from the user (another window
    // is shown modally): what presses its controls for the user waits too.
    virtual bool AcceptsInput() const { return true; }
};

// The window of control (the outermost container, the control itself
// included) when it implements TWindowHost; null otherwise.
TWindowHost *GetParentForm(const TControl *control);

// The control part of a widget, or null.
TControl *asControl(QObject *object);

// A visual component: the widget it wraps plus what layouts and the keyboard
// routes need on top of Qt. A mixin like TComponent: a concrete control is
// `class TX : public QSomeWidget, public TControl`, constructed as
// `TX(TComponent *owner) : QSomeWidget(nullptr), TControl(this, owner)`,
// and publishes its properties with VOX_CONTROL_PROPERTIES (below).
//
// Geometry is in layout pixels, which are Qt's device-independent pixels;
// Qt's high-density scaling does the rest.
class TControl : public TComponent {
public:
    TControl(QWidget *self, TComponent *owner);
    ~TControl() override;

    QObject *object() override;
    QWidget *widget() const { return m_widget; }

    // -- Containers. A control lies on its parent's client widget; the
    // parent lists its controls in the order they were put there.
    TControl *Parent() const { return m_parent; }
    void SetParent(TControl *parent);
    int ControlCount() const { return int(m_controls.size()); }
    TControl *Controls(int index) const { return m_controls.at(index); }
    // The widget child controls are placed on.
    virtual QWidget *clientWidget() const { return m_widget; }
    // Windowed controls take part in tab orders and can hold the focus.
    virtual bool windowed() const { return true; }
    // Whether a layout stores the size: not where the control sizes itself.
    virtual bool isSizeStored() const { return true; }
    // A font that no longer follows the parent's started from the parent's
    // values, so a layout stores all of it.
    bool storesPartWhole(const char *name) const override;
    bool isPropertyStored(const char *name) const override;

    bool HasParent() const override { return true; }
    TComponent *GetParentComponent() const override { return m_parent; }
    // Anything that is not a control is no container: ignored.
    void SetParentComponent(TComponent *parent) override;
    // The child controls that root owns, in creation order.
    void GetChildren(const std::function<void(TComponent *)> &proc, TComponent *root) override;
    // Settles the tab order of this container's controls as the layout gave it.
    void Loaded() override;

    // -- Published values shared by every control.
    int Left() const { return BoundsRect().x(); }
    void SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
    int Top() const { return BoundsRect().y(); }
    void SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
    int Width() const { return BoundsRect().width(); }
    void SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
    int Height() const { return BoundsRect().height(); }
    void SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }
    virtual QRect BoundsRect() const { return m_widget->geometry(); }
    virtual void SetBounds(int left, int top, int width, int height);

    // The control's own flag; what shows also depends on the containers.
    bool Visible() const { return m_visible; }
    virtual void SetVisible(bool visible);
    bool Enabled() const { return m_enabled; }
    virtual void SetEnabled(bool enabled);

    // Caption and Text are one string; classes publish the name that fits.
    const QString &Caption() const { return m_text; }
    void SetCaption(const QString &caption) { SetText(caption); }
    const QString &Text() const { return m_text; }
    void SetText(const QString &text);

    // Owned; writing it copies the values into the control's own font.
    TFont *Font() const { return m_font.get(); }
    void SetFont(TFont *font);
    // While set, Font follows the parent's font. Changing Font clears it.
    bool ParentFont() const { return m_parentFont; }
    void SetParentFont(bool parentFont);

    // The position among the parent's windowed controls; -1 without parent.
    // While a layout is read the value is kept as given and settled when the
    // whole layout is in (Loaded).
    int TabOrder() const { return m_tabOrder; }
    void SetTabOrder(int order);
    bool TabStop() const { return m_tabStop; }
    void SetTabStop(bool tabStop);

    // -- Tab orders of a container.
    // The windowed child controls, by TabOrder.
    QList<TControl *> tabList() const;
    // The tab list with each control followed by its own controls' tab order
    // list: the order focus moves in across nested containers.
    QList<TControl *> tabOrderList() const;
    // The control after (or before) current in tabOrderList, wrapping around,
    // that can take the focus; with checkTabStop only tab stops, with
    // checkParent only this container's own controls. current may be null or
    // not in the list: the search then starts at the list's start (or end).
    TControl *FindNextControl(TControl *current, bool forward, bool checkTabStop,
                              bool checkParent) const;

    // -- Focus.
    // It and every container up to the window are visible and enabled.
    bool CanFocus() const;
    // Makes the control the window's focused control when it can take it.
    void SetFocus();
    bool Focused() const;

    // -- Pressing.
    // Runs OnClick with the control as sender.
    virtual void Click();
    TNotifyEvent OnClick;

    // -- The window's keyboard routes offer keys that the focused control
    // left alone to every control (see KeyRoutes.h). A container passes them
    // on to its controls in creation order; true when one took it.
    // A typed character, as a mnemonic.
    virtual bool DialogChar(QChar ch);
    // Enter or Escape.
    virtual bool DialogKey(QKeyEvent *event);

    // -- What assistive technologies are told (see Accessible.h). The role
    // of the control's accessible object; NoRole leaves the widget to Qt's
    // own. The name is the widget's accessibleName.
    virtual QAccessible::Role accessibleRole() const { return QAccessible::NoRole; }
    // A control kept out of sight that the keyboard presses in place of
    // another (a key the window shows) is told as that one: its name and its
    // place. Null: told as itself.
    TControl *PresentedAs() const;
    void SetPresentedAs(TControl *control);

protected:
    // After the text changed.
    virtual void textChanged() {}
    // After the font changed, once it is applied to the widget.
    virtual void fontChanged() {}

private:
    void applyFont();
    void onFontChanged();
    void followParentFont();
    void settleTabOrder();

    QWidget *m_widget;
    TControl *m_parent = nullptr;
    QList<TControl *> m_controls;
    std::unique_ptr<TFont> m_font;
    QString m_text;
    QPointer<QWidget> m_presentedAs;
    int m_tabOrder = -1;
    bool m_tabStop = false;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_parentFont = true;
    bool m_followingParent = false;
};

// The published properties every control shares. Put it in the class body
// after Q_OBJECT; moc sees through the macro.
#define VOX_CONTROL_PROPERTIES                                                                     \
    Q_PROPERTY(int Left READ Left WRITE SetLeft)                                                   \
    Q_PROPERTY(int Top READ Top WRITE SetTop)                                                      \
    Q_PROPERTY(int Width READ Width WRITE SetWidth)                                                \
    Q_PROPERTY(int Height READ Height WRITE SetHeight)                                             \
    Q_PROPERTY(TFont *Font READ Font WRITE SetFont)                                                \
    Q_PROPERTY(bool ParentFont READ ParentFont WRITE SetParentFont)

// Those of windowed controls.
#define VOX_WINCONTROL_PROPERTIES Q_PROPERTY(int TabOrder READ TabOrder WRITE SetTabOrder)

// A container for other controls, and the base of panels and windows. As a
// window (no parent widget) it runs the window's keyboard routes: Tab through
// the whole window, arrows within a container, Enter and Escape for the
// default and cancel buttons, typed mnemonics; and the first tab stop takes
// the focus when the window is first activated.
class TWinControl : public QWidget, public TControl {
    Q_OBJECT
    VOX_CONTROL_PROPERTIES
    VOX_WINCONTROL_PROPERTIES
public:
    explicit TWinControl(TComponent *owner = nullptr);
    ~TWinControl() override;

    // A window, or a pane of controls within one.
    QAccessible::Role accessibleRole() const override;

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool focusNextPrevChild(bool next) override;
};
