#pragma once

#include <QApplication>

// Qt's application, whose event dispatch no exception leaves: the framework
// catches what handlers raise where Qt calls it (guarded(), Exceptions.h),
// so one that reaches this far is a fault: it ends the program at once
// (std::terminate, the error's message on stderr), where going on would run
// Qt with its state left half-changed by the frames the error passed.
class TQtApplication : public QApplication {
    Q_OBJECT
public:
    using QApplication::QApplication;
    bool notify(QObject *receiver, QEvent *event) noexcept override;
};
