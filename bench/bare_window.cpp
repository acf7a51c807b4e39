// The yardsticks for the start-up benchmark: the least a Qt Widgets program
// does to show one window of the keypad's size, empty or with one line of text
// (text brings in the font machinery, which an empty window never loads), and
// with an icon in the tray as well.
//
// Usage: bare_window [--text] [--tray] [TITLE]   (default title "Voxaline",
// so one waiter fits all)
#include "BenchMarks.h"

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

int main(int argc, char **argv)
{
    mark("main");
    QApplication app(argc, argv);
    mark("toolkit started");
    QStringList args = app.arguments().mid(1);
    const bool text = args.removeAll(QStringLiteral("--text")) > 0;
    const bool tray = args.removeAll(QStringLiteral("--tray")) > 0;
    QWidget window;
    window.setWindowTitle(args.value(0, QStringLiteral("Voxaline")));
    window.resize(145, 265);
    if (text) {
        auto *label = new QLabel(QStringLiteral("1 2 3"), &window);
        (new QVBoxLayout(&window))->addWidget(label);
        label->sizeHint(); // measured here rather than in show(): the same work, marked
        mark("first text measured");
    }
    // Made only when asked for: Qt prepares its tray machinery in the icon's
    // constructor already.
    std::unique_ptr<QSystemTrayIcon> icon;
    if (tray) {
        QPixmap picture(16, 16);
        picture.fill(Qt::darkRed);
        icon = std::make_unique<QSystemTrayIcon>(QIcon(picture));
        icon->show();
        mark("tray icon added");
    }
    window.show();
    QTimer::singleShot(0, [] { mark("event loop"); });
    return app.exec();
}
