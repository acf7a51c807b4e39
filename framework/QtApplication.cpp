/*
 * Catches exceptions that escape event delivery, passes the receiver to Application if there is
 * one, and returns false.
 */
#include "framework/QtApplication.h"
#include "framework/Application.h"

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
