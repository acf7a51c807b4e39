// The yardsticks for the start-up benchmark: the least a Qt Widgets program
// does to show one window of the keypad's size, empty or with one line of text
// (text brings in the font machinery, which an empty window never loads).
//
// Usage: bare_window [--text] [TITLE]   (default title "Voxaline", so one
// waiter fits all)
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    const bool text = args.removeAll(QStringLiteral("--text")) > 0;
    QWidget window;
    window.setWindowTitle(args.value(0, QStringLiteral("Voxaline")));
    window.resize(145, 265);
    if (text)
        (new QVBoxLayout(&window))->addWidget(new QLabel(QStringLiteral("1 2 3"), &window));
    window.show();
    return app.exec();
}
