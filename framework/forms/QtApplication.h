#pragma once

#include <QApplication>

// Qt's application with one addition: an error that escapes a handler while
// an event is dispatched is handed to the application object's error box
// and never crosses Qt's event loop.
class TQtApplication : public QApplication {
    Q_OBJECT
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) override;
};
