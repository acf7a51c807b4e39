#pragma once

#include <QChar>
#include <QString>

class QKeyEvent;
class QWidget;
class TControl;

// The window-level keyboard routes. A key goes to the focused control first;
// what that control leaves alone travels up to the window, which hands it to
// dispatch(). TWinControl does that for every window built on it; another
// window class calls dispatch() from its keyPressEvent() and tab() from its
// focusNextPrevChild().
//
// A key held down presses a button once, as a telephone's key dials one
// digit however long it is held: the presses the keyboard repeats press
// nothing (a new press after the key's release presses again). They still
// move the focus with the arrows and Tab.
//
// Qt marks those repeats (QKeyEvent::isAutoRepeat), but on X11 the mark is a
// guess that a busy program gets wrong now and then: the server sends each
// repeat as a release and a press at the same time, and Qt calls the pair a
// repeat only if it has already read the press when it handles the release.
// watchRepeats() makes good what it missed: a press of the key just released,
// at the very time of that release, goes on marked as the repeat it is, and
// no shortcut takes it that does not repeat.
namespace KeyRoutes {

// The character a key press types, as a mnemonic sees it; null when the
// press types none (Ctrl combinations, Enter, Escape, bare modifiers). With
// Alt held, the character of the key itself.
QChar typedCharacter(const QKeyEvent *event);

// The character a caption marks with "&" ("&&" is a plain ampersand), or
// null when it marks none.
QChar mnemonicOf(const QString &caption);
// Whether caption marks ch, letters compared without regard to case.
bool isAccel(QChar ch, const QString &caption);

// The window's focused control (the one that holds, or will hold when the
// window is active, the keyboard focus), or null.
TControl *focusedControl(QWidget *window);

// Offers the typed character to every control of the window, depth-first in
// creation order, and presses the first that takes it: a button whose
// caption marks that character with "&" (letters without regard to case)
// and that can take the focus, wherever it lies. The same with Alt held,
// except Alt+Space, which belongs to the window manager.
bool mnemonic(QWidget *window, QKeyEvent *event);

// Enter (no Shift, Ctrl or Alt) presses the active default button, Escape
// (no modifiers) a cancel button.
bool dialogKey(QWidget *window, QKeyEvent *event);

// Arrow keys without Alt: Right and Down focus the next control of the
// focused control's own container in that container's tab order, Left and
// Up the previous one, wrapping around.
bool arrow(QWidget *window, QKeyEvent *event);

// Tab and Shift+Tab: the next (previous) tab stop of the whole window,
// across containers, wrapping around. False when there is none.
bool tab(QWidget *window, bool forward);

// The focus for a window that has no focused control yet: its first tab stop.
bool focusFirst(QWidget *window);

// The arrow, dialog-key and mnemonic routes in that order; accepts the event
// when one of them took it.
bool dispatch(QWidget *window, QKeyEvent *event);

// Watches the application's key events for the repeats left unmarked (see
// above), from now until the application ends. Every window built on the
// controls asks for it; once is enough.
void watchRepeats();

} // namespace KeyRoutes
