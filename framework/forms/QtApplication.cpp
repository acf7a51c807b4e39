/*
 * Forwards each event to Qt unchanged; noexcept alone stops escaping exceptions.
 */
#include "framework/forms/QtApplication.h"

bool TQtApplication::notify(QObject *receiver, QEvent *event) noexcept
{
    return QApplication::notify(receiver, event);
}
