#include "framework/controls/KeyRoutes.h"
#include "framework/controls/Control.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

namespace KeyRoutes {

namespace {

// Keypad Enter arrives with KeypadModifier set, so without the mask dialogKey() would refuse it as
// modified.
Qt::KeyboardModifiers modifiersOf(const QKeyEvent *event)
{
    // The keypad flag only says where the key sits.
    return event->modifiers() & ~Qt::KeypadModifier;
}

// The controls placed directly on the window, for a window that is not a
// control itself.
QList<TControl *> topControls(QWidget *window)
{
    QList<TControl *> list;
    // A control with a Parent is left out because it gets the key through that parent.
    for (QObject *child : window->children())
        if (TControl *control = asControl(child))
            if (!control->Parent())
                list.append(control);
    return list;
}

// Offers a key to the window when it is a control, else to each control
// placed directly on it until one takes it.
template <class Take> bool offer(QWidget *window, Take take)
{
    if (TControl *control = asControl(window))
        return take(control);
    for (TControl *control : topControls(window))
        if (take(control))
            return true;
    return false;
}

// Sees every key event the application sends to a widget. A repeat's press
// comes at the time of the release before it; a real press, after it.
class RepeatWatch : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if ((type != QEvent::KeyPress && type != QEvent::KeyRelease &&
             type != QEvent::ShortcutOverride) ||
            !watched->isWidgetType())
            return false;
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->isAutoRepeat())
            return false;
        if (type == QEvent::KeyRelease) {
            m_releasedCode = key->nativeScanCode();
            m_releasedAt = key->timestamp();
            return false;
        }
        // Only what comes from the keyboard carries its key's code; events
        // made up (tests, input methods) are taken as they are.
        if (key->nativeScanCode() == 0 || key->nativeScanCode() != m_releasedCode ||
            key->timestamp() != m_releasedAt)
            return false;
        if (type == QEvent::ShortcutOverride) {
            // Taken from the shortcuts: the press that follows, marked,
            // meets them again as a repeat.
            key->accept();
            return true;
        }
        QKeyEvent repeat(type, key->key(), key->modifiers(), key->nativeScanCode(),
                         key->nativeVirtualKey(), key->nativeModifiers(), key->text(), true,
                         key->count(), key->device());
        repeat.setTimestamp(key->timestamp());
        QCoreApplication::sendEvent(watched, &repeat);
        // The marked press has been offered to the widget and those above it.
        key->accept();
        return true;
    }

private:
    quint32 m_releasedCode = 0;
    quint64 m_releasedAt = 0;
};

} // namespace

void watchRepeats()
{
    static QPointer<RepeatWatch> watch;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || (watch && watch->parent() == app))
        return;
    watch = new RepeatWatch(app);
    app->installEventFilter(watch);
}

QChar typedCharacter(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = modifiersOf(event);
    // Ctrl alone makes a command, not a character; Ctrl with Alt is how some
    // layouts type their third-level characters.
    if ((mods & Qt::ControlModifier) && !(mods & Qt::AltModifier))
        return {};
    const QString text = event->text();
    // Enter and Escape carry control characters as text, which isPrint() rejects.
    if (text.size() == 1 && text.at(0).isPrint())
        return text.at(0);
    // Alt can leave the text empty. Qt's key codes in this range match ASCII, with capitals for
    // letters, so Alt+S yields 'S' and isAccel() folds the case.
    if (mods & Qt::AltModifier) {
        const int key = event->key();
        if (key > 0x20 && key < 0x7F)
            return QChar(key);
    }
    return {};
}

QChar mnemonicOf(const QString &caption)
{
    // Stopping one short keeps a trailing "&" from reading past the end. In "A && &B" the pair at
    // 2 and 3 is skipped and the "&" at 5 gives 'B'.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) != u'&')
            return caption.at(i + 1);
        ++i; // "&&" stands for itself
    }
    return {};
}

bool isAccel(QChar ch, const QString &caption)
{
    const QChar marked = mnemonicOf(caption);
    // Two null characters would compare equal, so an unmarked caption has to be ruled out first.
    return !marked.isNull() && !ch.isNull() && marked.toCaseFolded() == ch.toCaseFolded();
}

TControl *focusedControl(QWidget *window)
{
    // The focus may sit on an inner widget of a control, so the walk climbs to the nearest
    // control. The window itself never counts.
    for (QWidget *w = window->focusWidget(); w && w != window; w = w->parentWidget())
        if (TControl *control = asControl(w))
            return control->windowed() ? control : nullptr;
    return nullptr;
}

bool mnemonic(QWidget *window, QKeyEvent *event)
{
    if (event->isAutoRepeat())
        return false;
    if (event->key() == Qt::Key_Space && (modifiersOf(event) & Qt::AltModifier))
        return false;
    const QChar ch = typedCharacter(event);
    if (ch.isNull())
        return false;
    return offer(window, [ch](TControl *control) { return control->DialogChar(ch); });
}

bool dialogKey(QWidget *window, QKeyEvent *event)
{
    const int key = event->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)
        return false;
    if (event->isAutoRepeat() || modifiersOf(event) != Qt::NoModifier)
        return false;
    return offer(window, [event](TControl *control) { return control->DialogKey(event); });
}

bool arrow(QWidget *window, QKeyEvent *event)
{
    bool forward = false;
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        forward = true;
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        break;
    default:
        return false;
    }
    if (modifiersOf(event) & Qt::AltModifier)
        return false;
    TControl *current = focusedControl(window);
    if (!current)
        return false;
    if (TControl *container = current->Parent())
        if (TControl *next = container->FindNextControl(current, forward, false, true))
            next->widget()->setFocus(Qt::TabFocusReason);
    // Taken even when the focus had nowhere to go, so the key does not go on to the later routes.
    return true;
}

bool tab(QWidget *window, bool forward)
{
    TControl *root = asControl(window);
    if (!root)
        return false;
    TControl *next = root->FindNextControl(focusedControl(window), forward, true, false);
    if (!next)
        return false;
    next->widget()->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool focusFirst(QWidget *window)
{
    TControl *root = asControl(window);
    if (!root)
        return false;
    TControl *first = root->FindNextControl(nullptr, true, true, false);
    if (!first)
        return false;
    first->widget()->setFocus(Qt::ActiveWindowFocusReason);
    return true;
}

bool dispatch(QWidget *window, QKeyEvent *event)
{
    const bool taken = arrow(window, event) || dialogKey(window, event) || mnemonic(window, event);
    if (taken)
        event->accept();
    return taken;
}

} // namespace KeyRoutes
