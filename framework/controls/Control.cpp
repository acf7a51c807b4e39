/*
 * Keeps a tree of controls, in m_parent and m_controls, alongside Qt's widget tree, and holds the
 * visibility, enabled, text, font and tab state that is applied to the widget. SetParent changes
 * both trees together. Font changes run down the tree through onFontChanged and followParentFont,
 * while DialogChar and DialogKey offer a key to the children in turn until one takes it. Tab
 * orders are stored as they come during loading and numbered from 0 by Loaded. TWinControl is the
 * plain widget built on this, and as a window it hands keys and tab moves to KeyRoutes.
 */
#include "framework/controls/Control.h"
#include "framework/controls/Accessible.h"
#include "framework/controls/KeyRoutes.h"
#include "framework/core/Exceptions.h"
#include "platform/process/StartupMarks.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPalette>
#include <algorithm>

TWindowHost::~TWindowHost() = default;

// Climbs to the topmost control, which may be the one passed in. The result is null when that one
// is no TWindowHost, as for a control not yet placed in a window.
TWindowHost *GetParentForm(const TControl *control)
{
    if (!control)
        return nullptr;
    while (control->Parent())
        control = control->Parent();
    return dynamic_cast<TWindowHost *>(const_cast<TControl *>(control));
}

TControl *asControl(QObject *object)
{
    return dynamic_cast<TControl *>(asComponent(object));
}

// ---------------------------------------------------------------------------

TControl::TControl(QWidget *self, TComponent *owner)
    : TComponent(owner), m_widget(self), m_font(std::make_unique<TFont>())
{
    QObject::connect(m_font.get(), &TFont::changed, m_widget, [this] { onFontChanged(); });
    applyFont();
    registerEvent("OnClick", &OnClick);
    installControlAccessibility();
}

TControl *TControl::PresentedAs() const
{
    return asControl(m_presentedAs.data());
}

void TControl::SetPresentedAs(TControl *control)
{
    m_presentedAs = control ? control->widget() : nullptr;
}

bool TControl::storesPartWhole(const char *name) const
{
    return qstrcmp(name, "Font") == 0 && !m_parentFont;
}

bool TControl::isPropertyStored(const char *name) const
{
    if (qstrcmp(name, "Width") == 0 || qstrcmp(name, "Height") == 0)
        return isSizeStored();
    return true;
}

TControl::~TControl()
{
    // The widget part outlives this mixin and deletes the child widgets
    // afterwards; by then they must no longer call back into this list.
    for (TControl *child : std::as_const(m_controls))
        child->m_parent = nullptr;
    m_controls.clear();
    // The siblings keep their tab numbers. A gap does no harm, because tabList compares the
    // numbers and does not index by them.
    if (m_parent)
        m_parent->m_controls.removeOne(this);
}

QObject *TControl::object()
{
    return m_widget;
}

void TControl::SetParent(TControl *parent)
{
    if (parent == m_parent)
        return;
    for (TControl *p = parent; p; p = p->m_parent)
        if (p == this)
            return; // a control cannot lie inside itself
    if (m_parent) {
        // Leaving the list comes before renumbering, so orders 0, 1, 2 without the middle one
        // become 0, 1. While loading, the stored numbers must stay untouched until Loaded.
        m_parent->m_controls.removeOne(this);
        if (windowed() && !isLoading())
            m_parent->settleTabOrder();
    }
    m_parent = parent;
    if (!parent) {
        m_tabOrder = -1;
        m_widget->setParent(nullptr);
        return;
    }
    // Counted before this control joins the list, so it goes last: with three windowed siblings it
    // gets 3.
    if (windowed())
        m_tabOrder = int(parent->tabList().size());
    parent->m_controls.append(this);
    // QWidget::setParent moves the widget to the new parent's top left corner, so the bounds are
    // saved and put back.
    const QRect bounds = m_widget->geometry();
    m_widget->setParent(parent->clientWidget());
    m_widget->setGeometry(bounds);
    // Qt hides a widget that changes parents; a control shows as its flag says.
    m_widget->setVisible(m_visible);
    if (m_parentFont)
        followParentFont();
}

void TControl::SetParentComponent(TComponent *parent)
{
    if (TControl *control = dynamic_cast<TControl *>(parent))
        SetParent(control);
}

void TControl::GetChildren(const std::function<void(TComponent *)> &proc, TComponent *root)
{
    // Walks a copy, so proc may change m_controls without upsetting the loop. Children with
    // another owner than root are left out.
    const QList<TControl *> controls = m_controls;
    for (TControl *child : controls)
        if (child->Owner() == root)
            proc(child);
}

void TControl::Loaded()
{
    TComponent::Loaded();
    settleTabOrder();
}

void TControl::SetBounds(int left, int top, int width, int height)
{
    const QRect bounds(left, top, std::max(0, width), std::max(0, height));
    if (bounds == BoundsRect())
        return;
    m_widget->setGeometry(bounds);
}

void TControl::SetVisible(bool visible)
{
    if (visible == m_visible)
        return;
    // The flag is kept even when there is no parent widget to show in; SetParent applies it later.
    m_visible = visible;
    // A control without a parent never shows on its own; windows decide
    // for themselves when to show.
    if (m_widget->parentWidget())
        m_widget->setVisible(visible);
}

void TControl::SetEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    m_widget->setEnabled(enabled);
}

void TControl::SetText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    textChanged();
}

void TControl::SetFont(TFont *font)
{
    // The font's changed signal leads to onFontChanged, which ends following the parent's font.
    m_font->Assign(font);
}

void TControl::SetParentFont(bool parentFont)
{
    if (parentFont == m_parentFont)
        return;
    // Switching this off leaves the current font in place; switching it on takes the parent's at
    // once.
    m_parentFont = parentFont;
    if (parentFont)
        followParentFont();
}

void TControl::SetTabOrder(int order)
{
    // Siblings may not have been read yet, so the number is stored unchecked and Loaded sorts it
    // out.
    if (isLoading()) {
        m_tabOrder = order;
        return;
    }
    if (order == m_tabOrder || !m_parent || !windowed())
        return;
    QList<TControl *> list = m_parent->tabList();
    list.removeOne(this);
    // The list lacks this control by now, so its size is the last valid place. With A, B, C,
    // giving C order 0 yields C, A, B; an order of 99 is clamped to the end. Everyone is then
    // renumbered, which keeps the orders free of gaps and duplicates.
    list.insert(std::clamp(order, 0, int(list.size())), this);
    for (int i = 0; i < list.size(); ++i)
        list[i]->m_tabOrder = i;
}

void TControl::SetTabStop(bool tabStop)
{
    if (tabStop == m_tabStop)
        return;
    m_tabStop = tabStop;
    // Qt's policy only decides whether a click focuses the widget; tab moves
    // follow TabOrder and TabStop through the key routes.
    if (m_widget->focusPolicy() != Qt::NoFocus)
        m_widget->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

QList<TControl *> TControl::tabList() const
{
    QList<TControl *> list;
    for (TControl *child : m_controls)
        if (child->windowed())
            list.append(child);
    // Equal orders, possible while loading, keep the order of m_controls because the sort is
    // stable.
    std::stable_sort(list.begin(), list.end(),
                     [](TControl *a, TControl *b) { return a->m_tabOrder < b->m_tabOrder; });
    return list;
}

// Goes depth first: a child is followed by everything inside it before its next sibling comes.
QList<TControl *> TControl::tabOrderList() const
{
    QList<TControl *> list;
    for (TControl *child : tabList()) {
        list.append(child);
        list.append(child->tabOrderList());
    }
    return list;
}

TControl *TControl::FindNextControl(TControl *current, bool forward, bool checkTabStop,
                                    bool checkParent) const
{
    const QList<TControl *> list = tabOrderList();
    if (list.isEmpty())
        return nullptr;
    const int count = int(list.size());
    // A current that is null or not in the list gives -1. The start is then chosen so that the
    // first step lands on an end: with three controls, forward goes from 2 to 0 and backward from
    // 0 to 2.
    int start = int(list.indexOf(current));
    if (start < 0)
        start = forward ? count - 1 : 0;
    int i = start;
    // The starting control is tested last, so current itself is returned when it is the one
    // control that qualifies. A full round without a match gives null.
    do {
        i = forward ? (i + 1) % count : (i + count - 1) % count;
        TControl *candidate = list[i];
        if (candidate->CanFocus() && (!checkTabStop || candidate->m_tabStop) &&
            (!checkParent || candidate->m_parent == this))
            return candidate;
    } while (i != start);
    return nullptr;
}

bool TControl::CanFocus() const
{
    // The window itself does not count: its own state decides whether it
    // gets keys at all.
    for (const TControl *c = this; c->m_parent; c = c->m_parent)
        if (!c->m_visible || !c->m_enabled)
            return false;
    return true;
}

void TControl::SetFocus()
{
    if (CanFocus())
        m_widget->setFocus(Qt::OtherFocusReason);
}

bool TControl::Focused() const
{
    return m_widget->hasFocus();
}

void TControl::Click()
{
    OnClick(m_widget);
}

bool TControl::DialogChar(QChar ch)
{
    // A handler run by a child may add or remove controls, so the loop walks a copy. This base
    // version takes no key itself; an override such as TButton's checks its own case first and
    // then falls back to it.
    const QList<TControl *> controls = m_controls;
    for (TControl *child : controls)
        if (child->DialogChar(ch))
            return true;
    return false;
}

bool TControl::DialogKey(QKeyEvent *event)
{
    const QList<TControl *> controls = m_controls;
    for (TControl *child : controls)
        if (child->DialogKey(event))
            return true;
    return false;
}

void TControl::applyFont()
{
    m_widget->setFont(m_font->qfont());
    // The first font made reads the system's font list.
    markStartupOnce("font list read");
    // Disabled text keeps the style's own colour.
    QPalette palette = m_widget->palette();
    const QColor color = m_font->qcolor();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        for (QPalette::ColorRole role :
             {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, color);
    m_widget->setPalette(palette);
}

void TControl::onFontChanged()
{
    // A change that did not come from the parent means the control now has a font of its own.
    if (!m_followingParent)
        m_parentFont = false;
    applyFont();
    fontChanged();
    // A child that follows runs this same method through its own font's signal, so the change
    // travels down and stops at controls with their own font.
    const QList<TControl *> controls = m_controls;
    for (TControl *child : controls)
        if (child->m_parentFont)
            child->followParentFont();
}

void TControl::followParentFont()
{
    if (!m_parent)
        return;
    // The flag must be up during Assign, since onFontChanged runs inside that call and would
    // otherwise clear m_parentFont, and the control would miss the parent's next change.
    m_followingParent = true;
    m_font->Assign(m_parent->Font());
    m_followingParent = false;
}

// Renumbers the windowed children from 0 in their present order: 5, 2, 9 become 1, 0, 2.
void TControl::settleTabOrder()
{
    const QList<TControl *> list = tabList();
    for (int i = 0; i < list.size(); ++i)
        list[i]->m_tabOrder = i;
}

// ---------------------------------------------------------------------------

TWinControl::TWinControl(TComponent *owner) : QWidget(nullptr), TControl(this, owner)
{
    KeyRoutes::watchRepeats();
}

TWinControl::~TWinControl() = default;

QAccessible::Role TWinControl::accessibleRole() const
{
    return isWindow() ? QAccessible::Window : QAccessible::Pane;
}

bool TWinControl::event(QEvent *event)
{
    // Qt would pick the first widget of its own focus chain; the window's
    // tab order decides instead. Focus set here is what activation restores.
    if (event->type() == QEvent::WindowActivate && isWindow() && !focusWidget())
        KeyRoutes::focusFirst(this);
    return QWidget::event(event);
}

void TWinControl::keyPressEvent(QKeyEvent *event)
{
    // A key a route takes runs handlers (a mnemonic's click, the default
    // button's); what they raise stays on this side of Qt's key delivery.
    bool taken = false;
    // When guarded reports failure the lambda may not have set taken, so the key counts as used
    // and goes no further. A control inside a window skips the routes; QWidget ignores the key,
    // and Qt passes it up to the window.
    if (isWindow() && !guarded(this, [&] { taken = KeyRoutes::dispatch(this, event); }))
        taken = true;
    if (!taken)
        QWidget::keyPressEvent(event);
}

bool TWinControl::focusNextPrevChild(bool next)
{
    // QWidget's version asks the parent in turn, so the request climbs to the window. There the
    // answer is true even if no control could take the focus, which keeps Qt's own focus chain out
    // of it.
    if (!isWindow())
        return QWidget::focusNextPrevChild(next);
    KeyRoutes::tab(this, next);
    return true;
}
