/*
 * Wraps Qt's event dispatch so that an exception stops here and the event counts as unhandled.
 */
#include "framework/forms/QtApplication.h"
#include "framework/forms/Application.h"

bool TQtApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        if (Application)
            Application->HandleException(receiver);
        return false;
    }
}
