#include "framework/controls/Accessible.h"
#include "framework/controls/Control.h"
#include "framework/controls/KeyRoutes.h"
#include "framework/core/Exceptions.h"

#include <QApplication>
#include <QKeySequence>
#include <QMenu>
#include <QPointer>
#include <QTimer>

namespace {

// Whether widget holds its window's focus (or will, once the window is
// active again).
bool holdsFocus(const QWidget *widget)
{
    return widget->window()->focusWidget() == widget;
}

// Qt asks once for each class up an object's line of classes; a control is
// answered at its own class only, so that one left to Qt gets Qt's object for
// its nearest Qt class.
QAccessibleInterface *controlFactory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType() ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    const TControl *control = asControl(object);
    if (!control || control->accessibleRole() == QAccessible::NoRole)
        return nullptr;
    return new TControlAccessible(static_cast<QWidget *>(object));
}

// A control out of sight joins its container's children with the focus and
// leaves them without it: readers that keep a copy of the tree are told, as
// of a child added or removed, before the focus itself is announced.
void tellJoining(QWidget *widget, bool joins)
{
    const QAccessible::Event first = joins ? QAccessible::ObjectCreated : QAccessible::ObjectHide;
    const QAccessible::Event then = joins ? QAccessible::ObjectShow : QAccessible::ObjectDestroyed;
    for (QAccessible::Event type : {first, then}) {
        QAccessibleEvent event(widget, type);
        QAccessible::updateAccessibility(&event);
    }
}

void followFocus(QWidget *, QWidget *now)
{
    // The one control out of sight that is in the tree now, if any.
    static QPointer<QWidget> joined;
    if (!QAccessible::isActive())
        return;
    QWidget *joining = now && asControl(now) && outOfSight(now) ? now : nullptr;
    if (joined && joined != joining && !holdsFocus(joined)) {
        tellJoining(joined, false);
        joined = nullptr;
    }
    if (joining && joining != joined) {
        joined = joining;
        tellJoining(joining, true);
    }
}

} // namespace

void installControlAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    Q_UNUSED(installed);
    static QPointer<QApplication> followed;
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    if (app && followed != app) {
        followed = app;
        QObject::connect(app, &QApplication::focusChanged, app, followFocus);
    }
}

bool outOfSight(const QWidget *widget)
{
    const QWidget *parent = widget->parentWidget();
    return parent && !widget->isWindow() && !parent->rect().intersects(widget->geometry());
}

TControlAccessible::TControlAccessible(QWidget *widget) : QAccessibleWidget(widget) {}

TControl *TControlAccessible::control() const
{
    return asControl(widget());
}

QAccessibleInterface *TControlAccessible::presented() const
{
    const TControl *self = control();
    TControl *shown = self ? self->PresentedAs() : nullptr;
    return shown ? QAccessible::queryAccessibleInterface(shown->widget()) : nullptr;
}

QAccessible::Role TControlAccessible::role() const
{
    const TControl *self = control();
    return self ? self->accessibleRole() : QAccessible::NoRole;
}

QString TControlAccessible::text(QAccessible::Text t) const
{
    if (QAccessibleInterface *shown = presented(); shown && t == QAccessible::Name)
        return shown->text(t);
    return QAccessibleWidget::text(t);
}

QRect TControlAccessible::rect() const
{
    if (QAccessibleInterface *shown = presented())
        return shown->rect();
    return QAccessibleWidget::rect();
}

QAccessible::State TControlAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    // A stand-in takes the place of what it is presented as while it has the
    // focus; otherwise nothing out of sight is on the screen.
    if (outOfSight(widget()) && !(presented() && holdsFocus(widget()))) {
        state.invisible = true;
        state.offscreen = true;
    }
    return state;
}

QList<QWidget *> TControlAccessible::shownChildren() const
{
    QList<QWidget *> children;
    for (QObject *object : widget()->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow() || qobject_cast<QMenu *>(child))
            continue;
        // What is never seen is left out, so that a screen reader's review
        // of the window finds what the window shows; while it has the focus
        // it is there for the reader to follow.
        if (outOfSight(child) && !holdsFocus(child))
            continue;
        children.append(child);
    }
    return children;
}

int TControlAccessible::childCount() const
{
    return int(shownChildren().size());
}

QAccessibleInterface *TControlAccessible::child(int index) const
{
    const QList<QWidget *> children = shownChildren();
    if (index < 0 || index >= children.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(children.at(index));
}

int TControlAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return int(shownChildren().indexOf(static_cast<QWidget *>(child->object())));
}

QStringList TControlAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (role() == QAccessible::PushButton && widget()->isEnabled())
        names.prepend(pressAction());
    return names;
}

void TControlAccessible::doAction(const QString &actionName)
{
    if (actionName != pressAction() || role() != QAccessible::PushButton) {
        QAccessibleWidget::doAction(actionName);
        return;
    }
    // After the reader's call has returned: a press plays its tone to the
    // end, and may open a modal window. It is the user's press, so it is
    // refused where the mouse's would be.
    QPointer<QWidget> pressed = widget();
    QTimer::singleShot(0, pressed, [pressed] {
        TControl *control = pressed ? asControl(pressed) : nullptr;
        if (!control || !control->CanFocus())
            return;
        if (const TWindowHost *window = GetParentForm(control); window && !window->AcceptsInput())
            return;
        guarded(pressed.data(), [control] { control->Click(); }); // called from Qt's loop
    });
}

QStringList TControlAccessible::keyBindingsForAction(const QString &actionName) const
{
    const TControl *self = control();
    if (actionName != pressAction() || !self)
        return QAccessibleWidget::keyBindingsForAction(actionName);
    const QChar mnemonic = KeyRoutes::mnemonicOf(self->Caption());
    if (mnemonic.isNull())
        return {};
    return {QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(mnemonic.toUpper().unicode())))
                .toString(QKeySequence::NativeText)};
}
